// Text measurement with GDI: a font selected into a screen-compatible DC.
#include "platform/ui/win32/Win32Internals.h"

namespace qv {

namespace {

// The width of text in a font, or nullopt when GDI cannot measure it.
std::optional<int> Measure(HFONT font, const String& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return std::nullopt;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  const bool ok = GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (!ok) return std::nullopt;
  return size.cx;
}

int LineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmHeight;
}

class FontCanvas : public TCanvas {
 public:
  explicit FontCanvas(const TFont& font) : FFont(ui::FontHandle(font)) {}
  int TextWidth(const String& text) override { return Measure(FFont, text).value_or(0); }
  int TextHeight(const String&) override { return LineHeight(FFont); }

 private:
  HFONT FFont;
};

}  // namespace

std::unique_ptr<TWindowTextMeter> OpenWindowTextMeter(HWND window) {
  if (!IsWindow(window)) return nullptr;
  TForm* form = ui::FormOfWindow(ui::Native(window));
  if (form && ui::FormWindow(form) != ui::Native(window)) form = nullptr;  // a control's
  // A form's own font; another window's font as it says (WM_GETFONT), else
  // the system's default GUI font.
  DWORD_PTR answer = 0;
  if (!form)
    SendMessageTimeoutA(ui::Native(window), WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 200, &answer);
  HFONT font = form ? ui::FontHandle(form->Font()) : reinterpret_cast<HFONT>(answer);
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return ui::MakeWindowMeter(window, [font](const String& text) { return Measure(font, text); });
}

std::unique_ptr<TCanvas> CreateFontCanvas(const TFont& font) {
  return std::make_unique<FontCanvas>(font);
}

}  // namespace qv
