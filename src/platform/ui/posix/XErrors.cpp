// X errors: Xlib's default report ends the program with code 1. Queries
// about windows that may be gone run trapped; errors about a host's window
// end the show normally.
#include <algorithm>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/FramePresenter.h"

namespace qv::ui {

namespace {

bool gXError = false;
int RecordXError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}

std::vector<Window> gForeignWindows;
XErrorHandler gDefaultXErrorHandler = nullptr;

// The program's errors (outside Trapped) go to Xlib's default report, which
// ends the program. An error about a host's window means the window went
// (or never could take our drawing): the show has nowhere to go, which is
// a normal end. The server reads no frame from a request that failed, so
// no frame waits for its completion.
int HandleXError(Display* display, XErrorEvent* error) {
  if (std::find(gForeignWindows.begin(), gForeignWindows.end(), error->resourceid) !=
      gForeignWindows.end()) {
    ForgetPendingFrames();
    if (Application) Application->Terminate();
    return 0;
  }
  return gDefaultXErrorHandler ? gDefaultXErrorHandler(display, error) : 0;
}

}  // namespace

void NoteForeignWindow(Window window) {
  if (window != 0 &&
      std::find(gForeignWindows.begin(), gForeignWindows.end(), window) == gForeignWindows.end())
    gForeignWindows.push_back(window);
}

void HandleXErrors() { gDefaultXErrorHandler = XSetErrorHandler(HandleXError); }

bool Trapped(const std::function<bool()>& query) {
  Display* display = OpenDisplay();
  XSync(display, False);
  auto previous = XSetErrorHandler(RecordXError);
  gXError = false;
  bool result = query();
  XSync(display, False);
  XSetErrorHandler(previous);
  return result && !gXError;
}

}  // namespace qv::ui
