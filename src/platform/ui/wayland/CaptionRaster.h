// A label's text drawn into RGB pixels without a window system: the face
// that fontconfig picks for the font's name (a bold sans-serif for "Tahoma"
// bold where Tahoma is missing), rendered by FreeType and laid out as the
// label lays it out (lines at CR LF, centred or aligned).
#pragma once
#include <cstdint>

#include "platform/ui/Controls.h"

namespace qv::ui::wayland {

struct CaptionStyle {
  TFont Font;
  TAlignment Alignment = TAlignment::taCenter;
  TTextLayout Layout = TTextLayout::tlCenter;
  TColor Background = clBlack;
  double Scale = 1;  // the font's pixels times this
};

// Fills width x height R G B pixels (rowBytes apart) with the background
// and draws the text over it. A font that cannot be found draws no text.
void DrawCaption(std::uint8_t* pixels, std::size_t rowBytes, int width, int height,
                 const String& text, const CaptionStyle& style);

}  // namespace qv::ui::wayland
