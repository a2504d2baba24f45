// DrawListItem: one item of an owner-drawn list box or combo box, with an
// optional glyph, the text (optionally shortened), an optional side text
// (optionally a link) and an optional side image. Every position -1 takes
// its default. Raises "Unsupported Control Type" for other controls; any
// error while drawing switches the control to plain drawing for good.
#pragma once
#include <cstdint>

#include "lib/QCanvasUtils.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace qv {

void DrawListItem(TControl* control, TRect rect, const String& text, std::uint8_t fitMode,
                  TImageList* images, std::int16_t imageIndex, TBitmap* bitmap,
                  std::int32_t textLeft, std::int32_t textTop, std::int32_t glyphLeft,
                  std::int32_t glyphTop, const String& sideText, std::int32_t sideTextLeft,
                  bool sideTextRightAligned, bool enabled, bool sideTextAsLink,
                  std::int32_t sideImageIndex);

// The short form: no bitmap.
void DrawListItem(TControl* control, TRect rect, const String& text, std::uint8_t fitMode,
                  TImageList* images, std::int16_t imageIndex, std::int32_t textLeft,
                  std::int32_t textTop, std::int32_t glyphLeft, std::int32_t glyphTop,
                  const String& sideText, std::int32_t sideTextLeft, bool sideTextRightAligned,
                  bool enabled, bool sideTextAsLink, std::int32_t sideImageIndex);

}  // namespace qv
