// Forms as Win32 windows, and the state and window every control shares.
#include "platform/ui/win32/Win32Internals.h"

#include <windowsx.h>

#include <algorithm>

namespace qv {

namespace {

// Window styles of the form's border styles.
DWORD StyleOf(TFormBorderStyle border) {
  switch (border) {
    case TFormBorderStyle::bsNone:
      return WS_POPUP;
    case TFormBorderStyle::bsDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
    case TFormBorderStyle::bsSizeable:
    default:
      return WS_OVERLAPPEDWINDOW;
  }
}

struct FormImpl : TControl::Impl {
  explicit FormImpl(TForm* form) : TControl::Impl(form, form) {
    Font = TFont{"Tahoma", 11, false, clBlack};
    Visible = false;
    Width = 320;
    Height = 240;
    // Made now, hidden, so that controls have their parent from the start;
    // the border style and position take effect at Show.
    ui::RegisterClasses();
    CreateWindowExA(0, ui::kFormClass, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, Width, Height,
                    nullptr, nullptr, ui::ModuleInstance(), static_cast<TControl::Impl*>(this));
    if (!Window) throw Exception("Cannot create a window: " + SystemErrorText(GetLastError()));
  }

  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  TFormStyle FormStyle = TFormStyle::fsNormal;
  TColor Color = clBlack;
  std::vector<TObject*> Components;  // owned; each removes itself when freed first
  qv::HWND Target = 0;               // another program's window the controls draw into

  TForm& Self() { return *static_cast<TForm*>(Owner); }

  DWORD Style() const { return StyleOf(BorderStyle) | WS_CLIPCHILDREN; }

  // The window's outer rectangle for the form's client bounds.
  RECT OuterRect() const {
    RECT rect{Left, Top, Left + Width, Top + Height};
    AdjustWindowRectEx(&rect, Style(), FALSE, 0);
    return rect;
  }

  void BoundsChanged() override {
    const RECT outer = OuterRect();
    SetWindowPos(Window, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(Window, &client);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
  }

  void PaintNow() override {
    if (Window) RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CLOSE:
        // The system menu's close, Alt+F4: the form library's Close.
        ui::Guard([this] { Self().Close(); });
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Keys sent rather than posted (the loop sees the posted ones).
        if (message == WM_KEYDOWN || wParam != VK_F4) {
          auto key = static_cast<std::uint16_t>(wParam);
          if (Self().KeyPreview && Self().OnKeyDown) {
            TForm* form = &Self();
            const TShiftState shift = ui::ShiftStateNow();
            ui::Guard([form, &key, shift] { form->OnKeyDown(form, key, shift); });
            if (key == 0) return 0;
          }
          ui::DispatchFormKey(&Self(), key, ui::ShiftStateNow());
          return 0;
        }
        break;
      case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
      default:
        break;
    }
    return TControl::Impl::Handle(message, wParam, lParam);
  }
};

FormImpl& FormOf(TForm& form) { return static_cast<FormImpl&>(form.Internals()); }
const FormImpl& FormOf(const TForm& form) {
  return static_cast<const FormImpl&>(const_cast<TForm&>(form).Internals());
}

}  // namespace

namespace ui {

::HWND FormWindow(TForm* form) { return form ? FormOf(*form).Window : nullptr; }

std::vector<TObject*>& ComponentsOf(TForm& form) { return FormOf(form).Components; }

void AttachControl(TForm* owner, TControl* control) {
  // The control's Impl has made its window on the form; the form owns it.
  AttachComponent(owner, control);
}

void DetachControl(TControl* control) {
  TForm* owner = control->Internals().Form;
  if (!owner || owner == control) return;
  DetachComponent(owner, control);
}

void DispatchFormKey(TForm* form, std::uint16_t key, TShiftState shift) {
  // The key goes to the focused control: the visible control that takes
  // the focus (the picture view), else the form itself.
  TControl* focused = nullptr;
  for (::HWND child = GetWindow(FormWindow(form), GW_CHILD); child && !focused;
       child = GetWindow(child, GW_HWNDNEXT)) {
    TControl::Impl* impl = ImplOfWindow(child);
    if (impl && impl->Visible && impl->TakesFocus()) focused = impl->Owner;
  }
  if (focused) {
    if (focused->OnKeyDown)
      Guard([focused, &key, shift] { focused->OnKeyDown(focused, key, shift); });
  } else if (!form->KeyPreview && form->OnKeyDown) {
    Guard([form, &key, shift] { form->OnKeyDown(form, key, shift); });
  }
  if (key == VK_RETURN || key == VK_ESCAPE) PressDialogKey(form, key);
}

}  // namespace ui

// ---- TForm

TForm::TForm() : TControl(std::make_unique<FormImpl>(this)) {}

TForm::~TForm() {
  ui::FreeComponents(*this);
  if (ui::LockedWindow() && ui::LockedWindow() == ui::HandleOf(FormOf(*this).Window))
    LockWindowUpdate(0);
}

TFormBorderStyle TForm::BorderStyle() const { return FormOf(*this).BorderStyle; }
void TForm::BorderStyle(TFormBorderStyle style) { FormOf(*this).BorderStyle = style; }
TFormStyle TForm::FormStyle() const { return FormOf(*this).FormStyle; }
void TForm::FormStyle(TFormStyle style) { FormOf(*this).FormStyle = style; }
TColor TForm::Color() const { return FormOf(*this).Color; }
void TForm::Color(TColor color) {
  FormOf(*this).Color = color;
  InvalidateRect(FormOf(*this).Window, nullptr, TRUE);
}
HWND TForm::Handle() { return ui::HandleOf(FormOf(*this).Window); }

HWND TForm::TargetWindow() const { return FormOf(*this).Target; }
void TForm::TargetWindow(HWND window) { FormOf(*this).Target = window; }

bool TForm::Visible() const { return ::IsWindowVisible(FormOf(*this).Window) != FALSE; }
void TForm::Show() {
  FormImpl& impl = FormOf(*this);
  ::HWND window = impl.Window;
  if (::IsWindowVisible(window)) {
    // Already on the screen: only brought to the front; OnShow runs when a
    // form becomes visible.
    SetWindowPos(window, ui::kHwndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    return;
  }
  SetWindowTextA(window, Caption.c_str());
  SetWindowLongPtrA(window, GWL_STYLE, impl.Style());
  // Owned by the application's window while that is a tool window: no
  // task-bar entry of its own, as the forms of such an application.
  ::HWND application = ui::ApplicationWindow();
  const bool owned =
      application && (::GetWindowLongA(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  SetWindowLongPtrA(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owned ? application : nullptr));
  const bool onTop = impl.FormStyle == TFormStyle::fsStayOnTop;
  DWORD exStyle = onTop ? WS_EX_TOPMOST : 0;
  if (impl.BorderStyle == TFormBorderStyle::bsNone && onTop) exStyle |= WS_EX_TOOLWINDOW;
  ::SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle));
  const RECT outer = impl.OuterRect();
  SetWindowPos(window, onTop ? ui::kHwndTopmost : ui::kHwndNoTopmost, outer.left, outer.top,
               outer.right - outer.left, outer.bottom - outer.top,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  impl.Visible = true;
  // The keyboard goes to the window once it is on the screen.
  SetForegroundWindow(window);
  ::SetFocus(window);
  UpdateWindow(window);
  ui::ApplyCursor();
  ui::RaiseEvent(OnShow, this);
}

void TForm::Hide() {
  FormImpl& impl = FormOf(*this);
  impl.Visible = false;
  ShowWindow(impl.Window, SW_HIDE);
}

}  // namespace qv
