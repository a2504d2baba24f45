// Push buttons (plain and owner-drawn), the check box and the beep, on the
// system's BUTTON class.
#include "platform/ui/win32/DialogControls.h"

namespace qv {

void MessageBeep(std::uint32_t type) { ::MessageBeep(type); }

struct OwnerDrawButtonAccess {
  static void Draw(TOwnerDrawButton& button, TCanvas& canvas, TOwnerDrawState state) {
    button.DrawItem(canvas, state);
  }
};

namespace {

TOwnerDrawState ItemState(UINT itemState) {
  TOwnerDrawState state = 0;
  if (itemState & ODS_SELECTED) state |= odSelected;
  if (itemState & ODS_FOCUS) state |= odFocused;
  if (itemState & ODS_DISABLED) state |= odDisabled;
  if (itemState & ODS_COMBOBOXEDIT) state |= odComboBoxEdit;
  return state;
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

struct ButtonImpl : TControl::Impl {
  ButtonImpl(TButton* owner, TForm* form, bool ownerDraw)
      : TControl::Impl(owner, form), OwnerDraw(ownerDraw) {
    Width = 75;
    Height = 25;
    Font = TFont{"MS Sans Serif", 11, false, clBlack};
    ui::CreateControlWindow(*this, "BUTTON",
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
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      TControl* control = Owner;
      ui::Guard([control] { control->Click(); });
      result = 0;
      return true;
    }
    if (message == WM_DRAWITEM && OwnerDraw) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      auto* button = static_cast<TOwnerDrawButton*>(Owner);
      // Composed off screen and shown in one piece.
      ui::OffscreenPaint paint(item->hDC, item->rcItem);
      TCanvas canvas;
      canvas.SetTarget(paint.Target());
      TOwnerDrawState state = ItemState(item->itemState);
      ui::Guard([&] { OwnerDrawButtonAccess::Draw(*button, canvas, state); });
      paint.Present();
      result = TRUE;
      return true;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  bool OwnerDraw;
  String Caption;
};

ButtonImpl& ButtonOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<ButtonImpl&>(*impl);
}

struct CheckImpl : TControl::Impl {
  CheckImpl(TCheckBox* owner, TForm* form) : TControl::Impl(owner, form) {
    Width = 97;
    Height = 17;
    Font = TFont{"MS Sans Serif", 11, false, clBlack};
    ui::CreateControlWindow(*this, "BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
  }
  bool Passive() const override { return false; }
  bool WantsKey(WPARAM key) const override { return key == VK_SPACE; }
  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      TControl* control = Owner;
      ui::Guard([control] { control->Click(); });
      result = 0;
      return true;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }
  String Caption;
};

CheckImpl& CheckOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<CheckImpl&>(*impl);
}

}  // namespace

// ---- TButton

TButton::TButton(TForm* owner) : TButton(owner, false) {}
TButton::TButton(TForm* owner, bool ownerDraw)
    : TControl(std::make_unique<ButtonImpl>(this, owner, ownerDraw)) {
  ui::AttachControl(owner, this);
}
TButton::~TButton() = default;

String TButton::Caption() const { return ButtonOf(FImpl).Caption; }
void TButton::Caption(const String& text) {
  ButtonOf(FImpl).Caption = text;
  SetWindowTextA(FImpl->Window, text.c_str());
  InvalidateRect(FImpl->Window, nullptr, FALSE);
}

// ---- TOwnerDrawButton

TOwnerDrawButton::TOwnerDrawButton(TForm* owner) : TButton(owner, true) {}
TOwnerDrawButton::~TOwnerDrawButton() = default;

bool TOwnerDrawButton::Active() const {
  ::HWND focus = GetFocus();
  if (focus && focus == FImpl->Window) return true;
  // Another button of the form has the focus: Enter presses that one.
  if (auto* other = ui::ControlOfWindow<TButton>(focus); other && other->ParentForm() == ParentForm())
    return false;
  return Default;
}

// ---- TCheckBox

TCheckBox::TCheckBox(TForm* owner) : TControl(std::make_unique<CheckImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TCheckBox::~TCheckBox() = default;

bool TCheckBox::Checked() const {
  return SendMessageA(FImpl->Window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void TCheckBox::Checked(bool checked) {
  if (checked == Checked()) return;
  SendMessageA(FImpl->Window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  Click();
}
String TCheckBox::Caption() const { return CheckOf(FImpl).Caption; }
void TCheckBox::Caption(const String& text) {
  CheckOf(FImpl).Caption = text;
  SetWindowTextA(FImpl->Window, text.c_str());
}

}  // namespace qv
