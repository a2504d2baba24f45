// The application on Linux: FLTK's loop and the application's hidden
// window (the rest of TApplication is ui/Application.cpp).
#include "platform/core/MessageBox.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/MessageDialog.h"
#include "platform/ui/private/NativeShow.h"

namespace qv::ui {

namespace {

// While a quit request waits, the loop must not sleep: FLTK waits no longer
// than zero while an idle callback is installed.
void Awake(void*) {}

}  // namespace

void StartToolkit() {
  ReadToolkitOptions();  // before any control asks FLTK for one
  // The system's message box is there from the start, before Initialize,
  // as on the system the program was made for.
  SetMessageBoxHandler(ShowMessageDialog);
}

void EndToolkit(HWND applicationWindow) {
  Fl::remove_idle(Awake);
  if (applicationWindow && fl_display) XDestroyWindow(fl_display, applicationWindow);
  SetMessageBoxHandler(nullptr);
}

HWND CreateApplicationWindow(const String& title) {
  // A show on another display system needs no X server at all.
  if (NativeShowChosen()) return 0;
  Display* display = OpenDisplay();
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XStoreName(display, window, title.c_str());
  SetWindowPid(window);
  SetWindowClass(window);
  XFlush(display);
  return static_cast<HWND>(window);
}

void WakeLoop() { Fl::add_idle(Awake); }
void StopWaking() { Fl::remove_idle(Awake); }

void RunLoop(const bool& quitPosted) {
  while (!quitPosted) Fl::wait(1.0);
}

bool PumpPending() {
  Fl::check();
  return true;
}

// X has no lock of a window's drawing: the label and the view hold their
// paints back themselves while their form is locked.
void LockSystemWindow(HWND) {}

}  // namespace qv::ui
