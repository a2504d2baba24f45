// Push buttons (plain and owner-drawn), the check box and the beep, on the
// system's BUTTON class.
#include "platform/ui/win32/DialogControls.h"
// After the system's headers, which the one above brings.
#include "platform/ui/private/ItemControls.h"

namespace qv {

void MessageBeep(std::uint32_t type) { ::MessageBeep(type); }

struct OwnerDrawButtonAccess {
  static void Draw(TOwnerDrawButton& button, TCanvas& canvas, TOwnerDrawState state) {
    button.DrawItem(canvas, state);
  }
};

namespace {

// The button's window was clicked (BN_CLICKED): the control's click runs.
bool Clicked(TControl* control, UINT message, WPARAM wParam, LRESULT& result) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
  ui::Guard([control] { control->Click(); });
  result = 0;
  return true;
}

BOOL CALLBACK RedrawIfOwnerDrawButton(::HWND child, LPARAM) {
  if (ui::ControlOfWindow<TOwnerDrawButton>(child)) InvalidateRect(child, nullptr, FALSE);
  return TRUE;
}

// Which button Enter would press changes with the focus: every owner-drawn
// button of the form shows it, so all of them are drawn again.
void RedrawOwnerDrawButtons(TForm* form) {
  ::HWND parent = ui::FormWindow(form);
  if (parent) EnumChildWindows(parent, RedrawIfOwnerDrawButton, 0);
}

struct ButtonImpl : ui::CaptionImpl {
  ButtonImpl(TButton* owner, TForm* form, bool ownerDraw)
      : ui::CaptionImpl(owner, form), OwnerDraw(ownerDraw) {
    ui::CreateControlWindow(*this, ui::kButtonDefaults, "BUTTON",
                            WS_TABSTOP | (ownerDraw ? BS_OWNERDRAW : BS_PUSHBUTTON));
  }
  bool Passive() const override { return false; }
  bool WantsKey(WPARAM key) const override { return key == VK_SPACE; }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = TControl::Impl::Handle(message, wParam, lParam);
    if (OwnerDraw && (message == WM_SETFOCUS || message == WM_KILLFOCUS))
      RedrawOwnerDrawButtons(Form);
    return result;
  }

  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (Clicked(Owner, message, wParam, result)) return true;
    if (message == WM_DRAWITEM && OwnerDraw) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      auto* button = static_cast<TOwnerDrawButton*>(Owner);
      // Composed off screen and shown in one piece.
      ui::OffscreenPaint paint(item->hDC, item->rcItem);
      TCanvas canvas;
      canvas.SetTarget(paint.Target());
      TOwnerDrawState state = ui::OwnerDrawState(*item);
      ui::Guard([&] { OwnerDrawButtonAccess::Draw(*button, canvas, state); });
      paint.Present();
      result = TRUE;
      return true;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  void CaptionChanged() override {
    SetWindowTextA(Window, Caption.c_str());
    InvalidateRect(Window, nullptr, FALSE);
  }

  bool OwnerDraw;
};

}  // namespace

std::unique_ptr<ui::CaptionImpl> ui::NewButton(TButton* owner, TForm* form, bool ownerDraw) {
  return std::make_unique<ButtonImpl>(owner, form, ownerDraw);
}

namespace {

struct CheckImpl : ui::CheckBoxImpl {
  CheckImpl(TCheckBox* owner, TForm* form) : ui::CheckBoxImpl(owner, form) {
    ui::CreateControlWindow(*this, ui::kCheckBoxDefaults, "BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
  }
  bool Passive() const override { return false; }
  bool WantsKey(WPARAM key) const override { return key == VK_SPACE; }
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (Clicked(Owner, message, wParam, result)) return true;
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }
  bool Checked() const override { return SendMessageA(Window, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Check(bool checked) override {
    SendMessageA(Window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  void CaptionChanged() override { SetWindowTextA(Window, Caption.c_str()); }
};

}  // namespace

std::unique_ptr<ui::CheckBoxImpl> ui::NewCheckBox(TCheckBox* owner, TForm* form) {
  return std::make_unique<CheckImpl>(owner, form);
}

// ---- TOwnerDrawButton

bool TOwnerDrawButton::Active() const {
  ::HWND focus = GetFocus();
  if (focus && focus == FImpl->Window) return true;
  // Another button of the form has the focus: Enter presses that one.
  if (auto* other = ui::ControlOfWindow<TButton>(focus); other && other->ParentForm() == ParentForm())
    return false;
  return Default;
}

}  // namespace qv
