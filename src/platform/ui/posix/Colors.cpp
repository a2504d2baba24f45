// Colours: the forms' colours (system colours by their table) as FLTK's.
#include "platform/ui/Graphics.h"
#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

Fl_Color ColorOf(TColor color) {
  color = ColorToRGB(color);  // system colours by their table
  return fl_rgb_color(static_cast<uchar>(color & 0xFF), static_cast<uchar>((color >> 8) & 0xFF),
                      static_cast<uchar>((color >> 16) & 0xFF));
}

TColor ColorFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

}  // namespace qv::ui
