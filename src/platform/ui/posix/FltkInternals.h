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
#include "platform/ui/FormParts.h"

namespace qv::ui {

// The connection FLTK draws on, opened on first need. OpenDisplay throws
// Exception when no X server can be reached; DisplayOrNull gives nullptr.
Display* OpenDisplay();
Display* DisplayOrNull();

// Runs an Xlib query with X errors trapped (a window id may name nothing);
// false when the query returns false or the server reported an error.
bool Trapped(const std::function<bool()>& query);

// Windows of other programs that the program draws into (a host's window).
// Such a window may go at any moment: an X error about it then ends the
// program normally, instead of Xlib's default report and exit code 1.
void NoteForeignWindow(Window window);

// True once the application was asked to end (Terminate): a box's own
// loop ends then, as a box's does when its thread is asked to quit.
bool QuitRequested();

// The program's forms, for cursor changes and window-to-form look-ups.
void RegisterForm(TForm* form);
void UnregisterForm(TForm* form);
const std::vector<TForm*>& AllForms();
TForm* FormOfWindow(HWND window);

// Puts the screen cursor (hidden while the display count is below zero) on
// one form's window, or on all of them, and sends it to the server at once.
void ApplyCursor(TForm& form);
void ApplyCursorToAll();

// The form that holds the keyboard grab (the show's window). A modal box
// pauses the grab while it is open so that its keys reach it.
void SetKeyboardOwner(TForm* form);
class KeyboardGrabPause {
 public:
  KeyboardGrabPause();
  ~KeyboardGrabPause();

 private:
  TForm* FOwner;
};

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

// The update lock (LockWindowUpdate): the locked window, 0 = none.
HWND LockedWindow();
// Controls whose painting waits for the unlock of their form.
void DeferPaint(TControl& control);
void ForgetDeferred(TControl& control);
void PresentDeferred();

// The pointer motions the server reported for a window (in its
// coordinates) since the last call, oldest first.
struct PointerMotion {
  ::Window Target;
  int X, Y;
};
std::vector<PointerMotion> TakePointerMotions(Window window);
// Adds a motion of the platform's own (a window shown under the pointer).
void QueuePointerMotion(Window window, int x, int y);

// The system's cursor display count (ShowCursor).
int& CursorCount();

}  // namespace qv::ui

namespace qv {

// What every control holds: its widget (for a form the window) and its font.
struct TControl::Impl {
  Impl(TControl* owner, TForm* form) : Owner(owner), Form(form) {}
  virtual ~Impl() = default;
  TControl* Owner;
  TForm* Form;  // the form it lives on; the form itself for a form
  Fl_Widget* Widget = nullptr;
  TFont Font;
  // Draws at once (Repaint); by default at FLTK's next redraw.
  virtual void PaintNow() { Widget->redraw(); }
  // The control's font was set: a widget that lays its text out ahead of
  // painting (the memo's wrapped lines) does it again here.
  virtual void FontChanged() {}
  // The control's look depends on where the focus is even when it is not
  // the focused one (an owner-drawn button shows whether Enter presses it).
  virtual bool ShowsFocusElsewhere() const { return false; }
  // Passive controls (label, view) get their mouse events from the form;
  // others (buttons) through FLTK.
  virtual bool Passive() const { return true; }
  virtual bool TakesFocus() const { return false; }
  // The widget that holds the keyboard focus for the control.
  virtual Fl_Widget* FocusWidget() { return Widget; }
  String Hint;
  bool ShowHint = false;
};

namespace ui {
// Enter and Escape for a form's default and cancel buttons; false when
// no button took the key.
bool PressDialogKey(TForm* form, std::uint16_t key);
// The pointer shape for a control under the pointer (crDefault = none).
void SetHoverCursor(TForm& form, TCursor cursor);
}  // namespace ui

}  // namespace qv
