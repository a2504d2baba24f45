// The label on Win32: GDI text on the form's colour.
#include "platform/ui/win32/Win32Internals.h"
// After the system's headers, which the one above brings.
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

// The caption with every line break (CR LF, lone CR or LF) as CR LF, the
// break DrawText knows.
String WindowsLines(const String& text) {
  String lines;
  lines.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

struct Win32Label : ui::LabelImpl {
  Win32Label(TLabel* label, TForm* form) : ui::LabelImpl(label, form) {
    Width = 100;
    Height = 20;
    ui::CreateControlWindow(*this, ui::kControlClass, 0);
  }

  TLabel& Label() { return *static_cast<TLabel*>(Owner); }

  // Composed off screen and copied in one piece, so a repaint never shows
  // the background without the text.
  void Paint(HDC dc) override {
    if (Width <= 0 || Height <= 0) return;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, Width, Height);
    HGDIOBJ oldPicture = SelectObject(memory, picture);
    RECT area{0, 0, Width, Height};
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Form ? Form->Color() : clBlack));
    FillRect(memory, &area, brush);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(memory, ui::FontHandle(Font));
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, ColorToRGB(Font.Color));
    const String lines = WindowsLines(Text);
    UINT format = DT_NOPREFIX | DT_WORDBREAK;
    format |= Label().Alignment == TAlignment::taCenter         ? DT_CENTER
              : Label().Alignment == TAlignment::taRightJustify ? DT_RIGHT
                                                                : DT_LEFT;
    RECT text = area;
    if (Label().Layout == TTextLayout::tlCenter) {
      // DT_VCENTER holds for one line only: the block is measured first.
      RECT measured = area;
      DrawTextA(memory, lines.c_str(), static_cast<int>(lines.size()), &measured,
                format | DT_CALCRECT);
      const int height = measured.bottom - measured.top;
      text.top = (Height - height) / 2;
      text.bottom = text.top + height;
    }
    DrawTextA(memory, lines.c_str(), static_cast<int>(lines.size()), &text, format);
    BitBlt(dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldFont);
    SelectObject(memory, oldPicture);
    DeleteObject(picture);
    DeleteDC(memory);
  }

  void PaintNow() override { ui::PaintControlNow(*this); }
  // Paint covers the whole label: nothing to erase first.
  void Invalidate() override {
    if (Window) InvalidateRect(Window, nullptr, FALSE);
  }
};

}  // namespace

std::unique_ptr<ui::LabelImpl> ui::NewLabel(TLabel* owner, TForm* form) {
  return std::make_unique<Win32Label>(owner, form);
}

}  // namespace qv
