// Forms as Win32 windows, and the state and window every control shares.
#include "platform/ui/win32/Win32Internals.h"

#include <windowsx.h>

#include <algorithm>

namespace qv {

// ---- what every control's Impl does by default

TControl::Impl::~Impl() {
  if (Window && ::IsWindow(Window)) DestroyWindow(Window);
}

LRESULT TControl::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (BaseProc) {
    if (message == WM_SETCURSOR && Owner->Cursor != TCursor::crDefault)
      return ui::SetCursorFor(Owner);
    return CallWindowProcA(BaseProc, Window, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Window, &paint);
      ui::Guard([&] { Paint(dc); });
      EndPaint(Window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // Paint covers the client area
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) return ui::SetCursorFor(Owner);
      break;
    case WM_MOUSEMOVE:
      if (Owner->OnMouseMove) {
        const TShiftState shift = ui::ShiftStateNow();
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        TControl* owner = Owner;
        ui::Guard([owner, shift, x, y] { owner->OnMouseMove(owner, shift, x, y); });
      }
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(Window);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == Window) {
        ReleaseCapture();
        RECT client;
        GetClientRect(Window, &client);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TControl* owner = Owner;
        if (PtInRect(&client, at) && Owner->Enabled()) ui::Guard([owner] { owner->Click(); });
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(Window, message, wParam, lParam);
}

namespace ui {

void PaintControlNow(TControl::Impl& impl) {
  if (!impl.Visible || impl.Width <= 0 || impl.Height <= 0) return;
  if (const qv::HWND target = impl.Form->TargetWindow()) {
    HDC dc = GetDC(Native(target));
    if (!dc) return;  // the host's window has gone
    SetViewportOrgEx(dc, impl.Left, impl.Top, nullptr);
    IntersectClipRect(dc, 0, 0, impl.Width, impl.Height);
    Guard([&] { impl.Paint(dc); });
    ReleaseDC(Native(target), dc);
    return;
  }
  if (!impl.Window || !::IsWindowVisible(impl.Window)) return;
  if (LockedWindow() && LockedWindow() == FormWindow(impl.Form)) {
    DeferPaint(*impl.Owner);
    return;
  }
  HDC dc = GetDC(impl.Window);
  Guard([&] { impl.Paint(dc); });
  ReleaseDC(impl.Window, dc);
  // Nothing waits in GDI's batch: the picture is on the screen now.
  GdiFlush();
  ValidateRect(impl.Window, nullptr);
}

}  // namespace ui

bool TControl::Impl::Notify(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
void TControl::Impl::Paint(HDC) {}

void TControl::Impl::PaintNow() {
  if (Window) RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TControl::Impl::FontChanged() {
  if (!Window) return;
  SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(ui::FontHandle(Font)), TRUE);
  InvalidateRect(Window, nullptr, TRUE);
}

void TControl::Impl::BoundsChanged() {
  if (Window) MoveWindow(Window, Left, Top, Width, Height, TRUE);
}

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

// ---- TControl

TControl::TControl(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}

TControl::~TControl() {
  ui::ForgetDeferred(*this);
  ui::DetachControl(this);
}

bool TControl::Visible() const { return FImpl->Visible; }
void TControl::Visible(bool visible) {
  FImpl->Visible = visible;
  if (FImpl->Window) ShowWindow(FImpl->Window, visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  FImpl->Left = left;
  FImpl->Top = top;
  FImpl->Width = std::max(0, width);
  FImpl->Height = std::max(0, height);
  FImpl->BoundsChanged();
}
int TControl::Left() const { return FImpl->Left; }
int TControl::Top() const { return FImpl->Top; }
int TControl::Width() const { return FImpl->Width; }
int TControl::Height() const { return FImpl->Height; }
const TFont& TControl::Font() const { return FImpl->Font; }
void TControl::Font(const TFont& font) {
  FImpl->Font = font;
  FImpl->FontChanged();
}
void TControl::Repaint() { FImpl->PaintNow(); }

bool TControl::Enabled() const { return FImpl->Enabled; }
void TControl::Enabled(bool enabled) {
  if (enabled == FImpl->Enabled) return;
  FImpl->Enabled = enabled;
  if (FImpl->Window) {
    EnableWindow(FImpl->Window, enabled);
    InvalidateRect(FImpl->Window, nullptr, TRUE);
  }
}

// Hint and ShowHint: win32/Hints.cpp (the system's tooltips).

bool TControl::CanFocus() const {
  ::HWND window = FImpl->FocusWindow();
  return FImpl->Form != this && !FImpl->Passive() && window && ::IsWindowVisible(window) &&
         ::IsWindowEnabled(window);
}

bool TControl::Focused() const {
  return FImpl->Form != this && FImpl->FocusWindow() && GetFocus() == FImpl->FocusWindow();
}

void TControl::SetFocus() {
  ::HWND window = FImpl->FocusWindow();
  if (window) ::SetFocus(window);
}

TForm* TControl::ParentForm() const { return FImpl->Form; }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// ---- TForm

TForm::TForm() : TControl(std::make_unique<FormImpl>(this)) {}

TForm::~TForm() {
  ui::FreeComponents(*this);
  if (ui::LockedWindow() && ui::LockedWindow() == FormOf(*this).Window) LockWindowUpdate(0);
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
  if (OnShow) ui::Guard([this] { OnShow(this); });
}

void TForm::Hide() {
  FormImpl& impl = FormOf(*this);
  impl.Visible = false;
  ShowWindow(impl.Window, SW_HIDE);
}

}  // namespace qv
