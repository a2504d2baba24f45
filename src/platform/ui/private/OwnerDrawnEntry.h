// Private to the forms layer: how an entry of a list or drop-down list is
// drawn, on every system (ui/OwnerDrawnEntry.cpp). Free of the system's
// headers, whose macros would rename the canvas's methods.
#pragma once
#include <functional>

#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace qv::ui {

// The entry rule of every list and drop-down list, owner-drawn or not: the
// canvas (already on the entry's target) gets the control's font and the
// entry's colours (the highlight when selected, else background), then
// ownerDraw draws (the program's OnDrawItem; empty: the standard style's
// text, grey when disabled), then the focus, each through Guard.
void DrawEntry(TCanvas& canvas, const TRect& rect, const TFont& font, TColor background,
               TOwnerDrawState state, const String& text,
               const std::function<void(const TRect&)>& ownerDraw);

}  // namespace qv::ui
