// Private to the .cpp files of this folder (never included elsewhere): what
// they share of FLTK and Xlib. Everything the program sees is in Forms.h,
// Controls.h, TextMetrics.h and ForeignWindow.h.
#pragma once
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/private/AppState.h"
#include "platform/ui/private/ControlState.h"
#include "platform/ui/private/FormParts.h"

namespace qv::ui {

// Each of these is defined in the file of its concern: Display.cpp,
// XErrors.cpp, FormRegistry.cpp, Cursors.cpp, KeyboardGrab.cpp,
// WindowProperties.cpp, Fonts.cpp, Colors.cpp, PointerMotion.cpp.

// The connection FLTK draws on, opened on first need. OpenDisplay throws
// Exception when no X server can be reached; DisplayOrNull gives nullptr.
Display* OpenDisplay();
Display* DisplayOrNull();
// FLTK's own options, read once without leaving a file in the user's home.
void ReadToolkitOptions();

// For a widget that draws its own focus mark: a focus change redraws it.
// False for any other event.
inline bool RedrawOnFocusChange(Fl_Widget& widget, int event) {
  if (event != FL_FOCUS && event != FL_UNFOCUS) return false;
  widget.redraw();
  return true;
}

// Runs an Xlib query with X errors trapped (a window id may name nothing);
// false when the query returns false or the server reported an error.
bool Trapped(const std::function<bool()>& query);

// Windows of other programs that the program draws into (a host's window).
// Such a window may go at any moment: an X error about it then ends the
// program normally, instead of Xlib's default report and exit code 1.
void NoteForeignWindow(Window window);
// Installs the program's X error handler (the display was opened).
void HandleXErrors();

// The program's forms, for cursor changes and window-to-form look-ups.
void RegisterForm(TForm* form);
void UnregisterForm(TForm* form);
const std::vector<TForm*>& AllForms();
TForm* FormOfWindow(HWND window);

// Puts the screen cursor (hidden while the display count is below zero) on
// one form's window, or on all of them, and sends it to the server at once.
void ApplyCursor(TForm& form);
void ApplyCursorToAll();
// The form goes: its hover shape is forgotten.
void ForgetHoverCursor(TForm& form);

// Waits up to two seconds for a window just shown to be on the screen;
// false when it is not there by then.
bool WaitUntilViewable(Display* display, Window window);
// Gives the window the keyboard focus; an X error (the window gone) is
// passed over.
void FocusWindow(Display* display, Window window);

// The form that holds the keyboard grab (the show's window). A modal box
// pauses the grab while it is open so that its keys reach it.
void SetKeyboardOwner(TForm* form);
TForm* KeyboardOwner();
class KeyboardGrabPause {
 public:
  KeyboardGrabPause();
  ~KeyboardGrabPause();

 private:
  TForm* FOwner;
};

// The program's instance name in WM_CLASS.
const std::string& ResourceName();
// Window properties of the extended-window-manager hints.
void SetWindowPid(Window window);
// WM_CLASS: the program's name and class, which FLTK leaves unset on
// override-redirect windows and windows it did not make.
void SetWindowClass(Window window);
// WM_NAME and _NET_WM_NAME (FLTK leaves them unset on override-redirect
// windows, which tests and tools still find by title).
void SetWindowTitle(Window window, const String& title);
// Sets _NET_WM_STATE to exactly the given states (names such as
// "_NET_WM_STATE_SKIP_TASKBAR"); tells a running window manager too.
void SetNetWmState(Window window, const std::vector<std::string>& states);

// FLTK font and colour of the forms' values.
Fl_Font FontIndex(const TFont& font);
Fl_Color ColorOf(TColor color);
TColor ColorFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The pointer motions the server reported for a window (in its
// coordinates) since the last call, oldest first.
struct PointerMotion {
  ::Window Target;
  int X, Y;
};
std::vector<PointerMotion> TakePointerMotions(Window window);
// Adds a motion of the platform's own (a window shown under the pointer).
void QueuePointerMotion(Window window, int x, int y);
// Starts recording the server's motion events (the display was opened).
void WatchPointerMotions();

// The system's cursor display count (ShowCursor).
int& CursorCount();

// What every control holds on Linux: its FLTK widget (for a form the
// window), on top of the state every system keeps.
struct NativeControl : ControlState {
  using ControlState::ControlState;
  Fl_Widget* Widget = nullptr;
  // By default at FLTK's next redraw.
  void PaintNow() override { Widget->redraw(); }
  void Invalidate() override;
  // The control's font was set: a widget that lays its text out ahead of
  // painting (the memo's wrapped lines) does it again here.
  virtual void FontChanged() {}
  // The control's look depends on where the focus is even when it is not
  // the focused one (an owner-drawn button shows whether Enter presses it).
  virtual bool ShowsFocusElsewhere() const { return false; }
  // The widget that holds the keyboard focus for the control.
  virtual Fl_Widget* FocusWidget() { return Widget; }
};

}  // namespace qv::ui

namespace qv {

namespace ui {
// Enter and Escape for a form's default and cancel buttons; false when
// no button took the key.
bool PressDialogKey(TForm* form, std::uint16_t key);
// The pointer shape for a control under the pointer (crDefault = none).
void SetHoverCursor(TForm& form, TCursor cursor);
}  // namespace ui

}  // namespace qv

// TControl::Impl itself, for the files that include only this header.
#include "platform/ui/private/ControlImpl.h"
