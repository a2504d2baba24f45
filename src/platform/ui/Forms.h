// The form library as the program uses it: the application object, forms,
// the timer, the label, the screen cursor. No type of a toolkit or window
// system shows here: each system's half (posix/ on FLTK and Xlib, win32/ on
// the Win32 API) puts its own behind the same names.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

namespace qv {

class TForm;

// Shift state bits of key and mouse events.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8;

// Key: a virtual-key code (letters as their capital's code); handlers may change it.
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
// x, y: client coordinates of the sender.
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

enum class TCursor { crDefault, crHourGlass, crHandPoint };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TFormBorderStyle { bsNone, bsSizeable, bsDialog };

// The application object. The platform's start-up creates the one instance
// (construct it first thing in main); it sets the global Application, and
// the system's message box works from then on.
class TApplication : public TObject {
 public:
  TApplication();
  // Frees the forms: each runs its OnDestroy first, the main form last.
  ~TApplication() override;

  void Initialize();
  String Title;
  // When false, the main form is not shown when the message loop starts.
  bool ShowMainForm = true;
  // The application's own hidden top-level window (created on first use;
  // never mapped).
  HWND Handle();

  // Creates a form: constructs it, then runs its creation handler. The first
  // form created is the main form; closing it ends the message loop.
  template <typename T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    AdoptForm(std::move(form));
  }
  TForm* MainForm() const;

  // Posts a quit request: the loop ends when it next reads its messages;
  // forms not yet shown are never shown.
  void Terminate();
  // True once the message loop (Run or ProcessMessages) has read the quit
  // request.
  bool Terminated() const;
  // Shows the main form (unless ShowMainForm is false or a quit request is
  // pending), then runs the message loop until terminated.
  void Run();
  // Handles the pending messages once and returns.
  void ProcessMessages();
  // The default error report: a modal box with the error's text, captioned
  // with the title.
  void ShowException(const std::exception& error);
  // Runs an event handler; an error that escapes it goes to ShowException.
  // Every handler the platform calls runs through this.
  void CallGuarded(const std::function<void()>& handler);

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

extern TApplication* Application;

// Extended window style (GWL_EXSTYLE) of the program's top-level windows,
// the application's own window among them. On X11 the tool-window style is
// the skip-taskbar and skip-pager states, the topmost style the above state.
constexpr int GWL_EXSTYLE = -20;
constexpr std::int32_t WS_EX_TOPMOST = 0x8;
constexpr std::int32_t WS_EX_TOOLWINDOW = 0x80;
constexpr std::int32_t WS_EX_APPWINDOW = 0x40000;
// Replaces the whole style; returns the previous one (0 for other indexes
// or a window that is not there).
std::int32_t SetWindowLong(HWND window, int index, std::int32_t value);
std::int32_t GetWindowLong(HWND window, int index);

// Where the show's form goes on a desktop whose own display system is not
// X11 (a Wayland session): above every window with the keyboard (the show),
// or under every window with no input (behind a screen locker, or as the
// desktop's background).
enum class TShowLayer { slTop, slBackground };
// Asks for the show's form on the session's own display system; call before
// the form is created. True when the session has one and it takes the show
// (QUORLUNE_DISPLAY=x11 keeps X11, =wayland insists); false where X11 shows
// it (every system but Linux, and X11 sessions). Throws when insisted on
// and not there.
bool UseSessionDisplayForShow(TShowLayer layer);

// The virtual desktop: every monitor together (SM_XVIRTUALSCREEN ...); on
// X11 the root window's extent.
TRect VirtualScreenRect();

// The screen cursor of the program's windows.
class TScreen {
 public:
  TCursor Cursor() const { return FCursor; }
  // Takes effect at once, also inside a handler that blocks the loop.
  void Cursor(TCursor cursor);
  // The desktop's resolution in dots per inch, 96 at a scale of 100 %, never
  // less (on X11 the Xft.dpi resource, else 96).
  int PixelsPerInch() const;

 private:
  TCursor FCursor = TCursor::crDefault;
};
extern TScreen* Screen;

// A length in pixels on a 96-dpi desktop, on this desktop (rounded); the
// same length without an application object.
int ScaledToScreen(int pixelsAt96);

// The system's cursor display count (starts at 0): the pointer is hidden
// over the program's windows while it is below zero. Returns the new count.
int ShowCursor(bool show);

// While a window is locked, nothing drawn in it reaches the screen; unlocking
// (window 0) presents what changed in one piece. One window at a time: false
// when another is locked.
bool LockWindowUpdate(HWND window);

}  // namespace qv
