// The Win32 half of every control: the window procedure's defaults, the
// paint of the program's own controls, and TControl's window (bounds,
// visibility, enabled state, focus). The rest of TControl: ui/Control.cpp.
#include "platform/ui/win32/Win32Internals.h"

#include <windowsx.h>

#include <algorithm>

namespace qv {

// ---- what every control's Impl does by default

ui::NativeControl::~NativeControl() {
  // Destroys the window only while it still exists: a child window is already gone once its parent
  // has been destroyed, and IsWindow then fails.
  if (Window && ::IsWindow(Window)) DestroyWindow(Window);
}

// A control on one of the system's classes (BaseProc set) gets the class's own procedure for every
// message, except WM_SETCURSOR when the control has a cursor of its own. A control drawn by the
// program is handled below: paint, cursor, mouse moves, and a click made of a captured press and
// release.
LRESULT ui::NativeControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (BaseProc) {
    if (message == WM_SETCURSOR && Owner->Cursor != TCursor::crDefault)
      return ui::SetCursorFor(Owner);
    return CallWindowProcA(BaseProc, Window, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Window, &paint);
      // EndPaint must follow BeginPaint to validate the area, or WM_PAINT would keep coming.
      ui::Guard([&] { Paint(dc); });
      EndPaint(Window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // Paint covers the client area
    case WM_SETCURSOR:
      // Only over the client area; on the border the default procedure picks the system's cursor.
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
      // Capture sends the button-up here even when the mouse is released outside the window.
      SetCapture(Window);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == Window) {
        ReleaseCapture();
        RECT client;
        GetClientRect(Window, &client);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TControl* owner = Owner;
        // A press, a drag out of the window and a release there give no click.
        if (PtInRect(&client, at) && Owner->Enabled()) ui::Guard([owner] { owner->Click(); });
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(Window, message, wParam, lParam);
}

namespace ui {

// With a form target window, the control is painted straight onto that window's device context.
// With a control at Left 10, Top 20, 50x30, the origin moves to (10, 20) and the clip is (0,
// 0)-(50, 30), so Paint draws in the control's own coordinates. Otherwise the control paints on
// its own window.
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
  // While the form's window is the one LockedWindow returns, the paint goes to DeferPaint instead
  // of being drawn now.
  if (LockedWindow() && LockedWindow() == HandleOf(FormWindow(impl.Form))) {
    DeferPaint(*impl.Owner);
    return;
  }
  HDC dc = GetDC(impl.Window);
  Guard([&] { impl.Paint(dc); });
  ReleaseDC(impl.Window, dc);
  // Nothing waits in GDI's batch: the picture is on the screen now.
  GdiFlush();
  // Marks the window as drawn so a pending WM_PAINT does not paint it again.
  ValidateRect(impl.Window, nullptr);
}

}  // namespace ui

// false: the message is not handled here.
bool ui::NativeControl::Notify(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
void ui::NativeControl::Paint(HDC) {}

void ui::NativeControl::PaintNow() {
  // RDW_UPDATENOW paints before returning; Invalidate only marks the window (with erase) for its
  // next WM_PAINT.
  if (Window) RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void ui::NativeControl::Invalidate() {
  if (Window) InvalidateRect(Window, nullptr, TRUE);
}

void ui::NativeControl::FontChanged() {
  if (!Window) return;
  // The last argument, TRUE, asks the window to redraw with the new font.
  SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(ui::FontHandle(Font)), TRUE);
  InvalidateRect(Window, nullptr, TRUE);
}

void ui::NativeControl::BoundsChanged() {
  if (Window) MoveWindow(Window, Left, Top, Width, Height, TRUE);
}

// ---- TControl

TControl::~TControl() {
  // The control is dropped from the deferred paints before it is detached, so no deferred paint is
  // left naming it.
  ui::ForgetDeferred(*this);
  ui::DetachControl(this);
}

bool TControl::Visible() const { return FImpl->Visible; }
void TControl::Visible(bool visible) {
  FImpl->Visible = visible;
  // SW_SHOWNA shows the window without activating it.
  if (FImpl->Window) ShowWindow(FImpl->Window, visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  FImpl->Left = left;
  FImpl->Top = top;
  // Negative sizes become 0: SetBounds(0, 0, -5, 10) stores width 0, and PaintControlNow then
  // skips the control.
  FImpl->Width = std::max(0, width);
  FImpl->Height = std::max(0, height);
  FImpl->BoundsChanged();
}
int TControl::Left() const { return FImpl->Left; }
int TControl::Top() const { return FImpl->Top; }
int TControl::Width() const { return FImpl->Width; }
int TControl::Height() const { return FImpl->Height; }
void TControl::Font(const TFont& font) {
  FImpl->Font = font;
  FImpl->FontChanged();
}

bool TControl::Enabled() const { return FImpl->Enabled; }
void TControl::Enabled(bool enabled) {
  // An unchanged state returns at once, with no redraw.
  if (enabled == FImpl->Enabled) return;
  FImpl->Enabled = enabled;
  if (FImpl->Window) {
    EnableWindow(FImpl->Window, enabled);
    InvalidateRect(FImpl->Window, nullptr, TRUE);
  }
}

bool TControl::CanFocus() const {
  ::HWND window = FImpl->FocusWindow();
  // The form itself is never focusable here, nor is a Passive control; the focus window must exist
  // and be visible and enabled.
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

}  // namespace qv
