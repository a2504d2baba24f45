// The page control on the system's tab control, and the read-only memo on
// a multi-line EDIT.
//
// A page's controls are the form's children like every other control, in
// the form's coordinates; the tab control lies below them all (it is moved
// to the bottom whenever a control is placed on a page) and leaves them out
// of its painting, so they show over its page area.
#include "platform/ui/win32/DialogControls.h"
// After the system's headers, which the one above brings.
#include "platform/ui/private/ItemControls.h"
#include "platform/ui/private/PagePlacement.h"

namespace qv {

namespace {

constexpr int kTabHeight = 20;

struct EditMemo : ui::MemoImpl {
  EditMemo(TMemo* owner, TForm* form) : ui::MemoImpl(owner, form) {
    ui::CreateControlWindow(*this, ui::kMemoDefaults, "EDIT",
                            WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                            WS_EX_CLIENTEDGE);
  }
  bool Passive() const override { return false; }
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // A read-only edit asks for the colours of static text.
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT) {
      auto* memo = static_cast<TMemo*>(Owner);
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ui::ColorRef(Font.Color));
      SetBkColor(dc, ui::ColorRef(memo->Color));
      result = reinterpret_cast<LRESULT>(ui::SolidBrush(memo->Color));
      return true;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }
  const char* LineBreak() const override { return "\r\n"; }
  void SetText(const String& text) override { SetWindowTextA(Window, text.c_str()); }
  String Text() const override {
    int length = GetWindowTextLengthA(Window);
    String text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int got = GetWindowTextA(Window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
  }
};

struct PageImpl : ui::PageControlImpl {
  PageImpl(TPageControl* owner, TForm* form) : ui::PageControlImpl(owner, form) {
    ui::CreateControlWindow(*this, ui::kPageControlDefaults, WC_TABCONTROLA,
                            WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FIXEDWIDTH);
    ApplyTabWidth();
    ToBottom();
  }
  TPageControl& Pages() const { return *static_cast<TPageControl*>(Owner); }
  bool Passive() const override { return false; }
  bool WantsKey(WPARAM key) const override { return key == VK_LEFT || key == VK_RIGHT; }

  void ApplyTabWidth() {
    SendMessageA(Window, TCM_SETITEMSIZE, 0, MAKELPARAM(std::max(Pages().TabWidth, 1), kTabHeight));
  }
  void ToBottom() {
    // HWND_BOTTOM, spelt out: the macro casts to the program's HWND here.
    SetWindowPos(Window, reinterpret_cast<::HWND>(1), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  // The page area in the form's colour, as the page's labels and check
  // boxes are drawn: the system may paint it in a theme's own.
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = TControl::Impl::Handle(message, wParam, lParam);
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
      RECT area{};
      GetClientRect(Window, &area);
      SendMessageA(Window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      HDC dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : GetDC(Window);
      FillRect(dc, &area, ui::SolidBrush(Form ? Form->Color() : clBtnFace));
      if (message == WM_PAINT) ReleaseDC(Window, dc);
    }
    return result;
  }

  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TCN_SELCHANGE) {
        TPageControl* pages = &Pages();
        int index = static_cast<int>(SendMessageA(Window, TCM_GETCURSEL, 0, 0));
        ui::Guard([pages, index] { pages->ActivePageIndex(index); });
        result = 0;
        return true;
      }
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  void PageAdding(const TTabSheet& page) override {
    ApplyTabWidth();
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    String text = page.Caption;
    item.pszText = text.data();
    SendMessageA(Window, TCM_INSERTITEMA, Sheets.size(), reinterpret_cast<LPARAM>(&item));
  }
  void ActiveChanged() override {
    if (SendMessageA(Window, TCM_GETCURSEL, 0, 0) != Active)
      SendMessageA(Window, TCM_SETCURSEL, static_cast<WPARAM>(Active), 0);
  }
};

}  // namespace

std::unique_ptr<ui::PageControlImpl> ui::NewPageControl(TPageControl* owner, TForm* form) {
  return std::make_unique<PageImpl>(owner, form);
}
std::unique_ptr<ui::MemoImpl> ui::NewMemo(TMemo* owner, TForm* form) {
  return std::make_unique<EditMemo>(owner, form);
}

namespace ui {
void PagePlaced(TPageControl& pages) { static_cast<PageImpl&>(pages.Internals()).ToBottom(); }
}  // namespace ui

// ---- TPageControl

TRect TPageControl::PageRect() const {
  // The tab control's display area, in the form's coordinates.
  RECT area{0, 0, Width(), Height()};
  SendMessageA(FImpl->Window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  return {Left() + area.left, Top() + area.top, Left() + area.right, Top() + area.bottom};
}

}  // namespace qv
