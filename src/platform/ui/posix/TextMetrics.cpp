/*
 * Measures text with FLTK's fonts: a form's window uses the form's font, any other window a
 * default font, and a font canvas answers width and height for one font. FLTK keeps one current
 * font, so each measurement selects its font first.
 */
#include "platform/ui/TextMetrics.h"

#include <FL/fl_draw.H>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/ForeignWindow.h"

namespace qv {

namespace {

// The system's default GUI font, for windows that are not the program's.
const TFont kDefaultGuiFont{"Sans", 11, false, clBlack};

int Measure(const TFont& font, const String& text) {
  fl_font(ui::FontIndex(font), font.Height);
  // Widths are rounded half up: 42.5 becomes 43.
  return static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())) + 0.5);
}

class FontCanvas : public TCanvas {
 public:
  explicit FontCanvas(const TFont& font) : FFont(font) {}
  int TextWidth(const String& text) override { return Measure(FFont, text); }
  int TextHeight(const String&) override {
    fl_font(ui::FontIndex(FFont), FFont.Height);
    return fl_height();
  }

 private:
  TFont FFont;
};

}  // namespace

std::unique_ptr<TWindowTextMeter> OpenWindowTextMeter(HWND window) {
  // A window that no longer exists gets no meter.
  if (!IsWindow(window)) return nullptr;
  TForm* form = ui::FormOfWindow(window);
  const TFont font = form ? form->Font() : kDefaultGuiFont;
  return ui::MakeWindowMeter(
      window, [font](const String& text) -> std::optional<int> { return Measure(font, text); });
}

std::unique_ptr<TCanvas> CreateFontCanvas(const TFont& font) {
  // Without a display there is no font to measure with, so no canvas is made.
  if (!ui::DisplayOrNull()) return nullptr;
  return std::make_unique<FontCanvas>(font);
}

}  // namespace qv
