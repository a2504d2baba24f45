// Private to the .cpp files of win32/ (never included elsewhere): what the
// Win32 forms share. Everything the program sees is in the headers one
// folder up.
//
// How a control plugs in
// ----------------------
// 1. Derive its state from TControl::Impl (private/ControlImpl.h: the shared
//    state with this system's NativeControl, below) and construct the control
//    with it: `TFoo::TFoo(TForm* owner) : TControl(std::make_unique<FooImpl>
//    (this, owner)) { ui::AttachControl(owner, this); }`.
// 2. Create its window in the Impl's constructor or in AttachControl's call
//    of Create(): `ui::CreateControlWindow(*this, WC_LISTBOXA, LBS_NOTIFY |
//    WS_VSCROLL, WS_EX_CLIENTEDGE)` makes a child of the form's window (or of
//    the given parent window) at the control's bounds, with its font, tied
//    to the Impl. A system class (BUTTON, EDIT, a common control) is
//    subclassed: its messages reach Impl::Handle first, and the default
//    Handle passes them to the class's own procedure. A window of the
//    program's own class (ui::kControlClass) paints through Impl::Paint.
// 3. Messages of the control's own window: override Handle(message, wParam,
//    lParam) and end with `return Impl::Handle(message, wParam, lParam);`
//    for what the control does not take.
// 4. What the system sends the PARENT about the control (WM_COMMAND with its
//    notification code, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM,
//    WM_CTLCOLOR*, WM_HSCROLL/WM_VSCROLL from an up-down) is handed back to
//    the control's Impl::Notify by every window of the program (forms and
//    controls alike): return true and set result when it is handled.
// 5. Events run through ui::Guard, so an error in a handler goes to the
//    application's error report and never unwinds through the system.
// 6. Keys: the message loop gives the focused control's window its keys
//    (WantsKey), except Tab (next control), Enter (the focused or the
//    default button) and Escape (the cancel button), which the form
//    handles, and the form's KeyPreview handler sees every key first.
//
// The Win32 headers come after the program's own: the form library names
// (GWL_EXSTYLE, VK_RETURN, RGB, ...) are preprocessor macros there, so this
// header includes every public header of the forms first; include it before
// any of them (or only it).
#pragma once
#include "platform/core/MessageBox.h"
#include "platform/core/Types.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/HostSignals.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/private/AppState.h"
#include "platform/ui/private/ControlDefaults.h"
#include "platform/ui/private/ControlState.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/TextMetrics.h"

// After the program's headers (see above).
#include "platform/core/win32/Win32Text.h"

#include <commctrl.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

// The form library's names of these functions take the program's window
// handles; the system's are called by their full names (SetWindowLongA).
#undef SetWindowLong
#undef GetWindowLong

namespace qv::ui {

// The window class of the forms and of the controls the program paints
// itself (labels, the picture view, owner-drawn parts). Registered on first
// use of CreateControlWindow or a form.
extern const char* const kFormClass;
extern const char* const kControlClass;
HINSTANCE ModuleInstance();
void RegisterClasses();

// The program's window handles are 32-bit numbers (every Win32 window handle
// fits in 32 bits, sign-extended on 64-bit Windows).
inline ::HWND Native(qv::HWND window) {
  return reinterpret_cast<::HWND>(
      static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}
inline qv::HWND HandleOf(::HWND window) {
  return static_cast<qv::HWND>(reinterpret_cast<std::uintptr_t>(window));
}

// HWND_TOP and its kin cast to HWND, which in the program's namespace is
// its own handle type: these are the system's.
inline ::HWND const kHwndTop = nullptr;
inline ::HWND const kHwndTopmost = reinterpret_cast<::HWND>(std::intptr_t{-1});
inline ::HWND const kHwndNoTopmost = reinterpret_cast<::HWND>(std::intptr_t{-2});

// The form's window (created with the form, hidden until shown).
::HWND FormWindow(TForm* form);
// The control whose window this is (a child of one of the program's forms
// or controls); nullptr for any other window.
TControl::Impl* ImplOfWindow(::HWND window);
// The program's form that a window belongs to (itself or an ancestor).
TForm* FormOfWindow(::HWND window);

// Creates the control's window as a child of parent (nullptr: the form's
// window) at the control's bounds, visible and enabled as the control is,
// with its font, and ties it to the Impl (subclassing a system class).
// Returns the window; throws Exception when the system refuses.
::HWND CreateControlWindow(TControl::Impl& impl, const char* className, DWORD style,
                           DWORD exStyle = 0, ::HWND parent = nullptr, const char* text = "");
// The same for a dialog control, which first gets its kind's default size
// and font.
::HWND CreateControlWindow(TControl::Impl& impl, const ControlDefaults& defaults,
                           const char* className, DWORD style, DWORD exStyle = 0);

// GDI fonts of the forms' values, created once per distinct font and kept
// for the program's life (a dialog uses a handful).
HFONT FontHandle(const TFont& font);
HFONT FontHandle(const TCanvasFont& font);

// The application's hidden window, nullptr until the program asks for it.
::HWND ApplicationWindow();

// The system's cursor display count (ShowCursor) as the program keeps it,
// and the shape of the screen cursor (TScreen) put on the pointer at once.
int& CursorCount();
void ApplyCursor();
// Sets the pointer's shape over a window of the program (WM_SETCURSOR).
bool SetCursorFor(TControl* control);

// Draws a control of the program's class at once (Repaint, a frame of the
// view): into the host's window at the control's bounds when the form has
// a target window, else into its own window; while the form is locked
// (LockWindowUpdate) it waits for the unlock. Nothing for a hidden control.
void PaintControlNow(TControl::Impl& impl);

// Enter and Escape for a form's default and cancel buttons; false when
// no button took the key.
bool PressDialogKey(TForm* form, std::uint16_t key);

// The state of the modifier keys and the left button as the form library
// gives it (ssShift ...), read from the system now.
TShiftState ShiftStateNow();

// What every control holds on Win32, on top of the state every system
// keeps: its window, and its bounds, visibility and enabled state, which
// the program sets before the window exists (CreateControlWindow takes
// them). Derived Impl structs (one per control kind) add theirs.
struct NativeControl : ControlState {
  using ControlState::ControlState;
  ~NativeControl() override;

  ::HWND Window = nullptr;  // its window; destroyed with the Impl
  WNDPROC BaseProc = nullptr;  // a subclassed system class's own procedure
  // Bounds in the parent's client coordinates (a form's: the screen's, of
  // its client area).
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  bool Enabled = true;

  // Messages of the control's own window. The default passes them to the
  // system class's procedure (subclassed) or handles them as the program's
  // class does: paint through Paint, mouse and click through the control's
  // events.
  virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // What the system told the parent about this control's window (see the
  // header comment); true when handled, with result.
  virtual bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Paints a window of the program's class (a DC of the client area, from
  // BeginPaint or for Repaint).
  virtual void Paint(HDC dc);
  void PaintNow() override;
  // The whole window, its background erased first.
  void Invalidate() override;
  // The font changed: by default sent to the window (WM_SETFONT) and redrawn.
  virtual void FontChanged();
  // The bounds changed: by default the window is moved.
  virtual void BoundsChanged();
  // Keys the control's window handles itself (arrows in a list, text in an
  // edit); the others go to the form's keys (Tab, Enter, Escape).
  virtual bool WantsKey(WPARAM key) const { return key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE; }
  // The window that holds the keyboard focus for the control.
  virtual ::HWND FocusWindow() { return Window; }
};

}  // namespace qv::ui

namespace qv {

namespace ui {
// The form's own Impl looks after the key and mouse rule above; controls
// get their keys through this when they are passive.
void DispatchFormKey(TForm* form, std::uint16_t key, TShiftState shift);
}  // namespace ui

}  // namespace qv

// TControl::Impl itself, for the files that include only this header.
#include "platform/ui/private/ControlImpl.h"
