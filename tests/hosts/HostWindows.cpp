/*
 * Builds test host windows with Xlib, each on a connection of its own. A HostWindow opens the
 * display, makes a container under the root and the window inside it, and keeps both until its
 * destructor destroys the window (unless Destroy already did), then the container, then closes the
 * connection. Each change is followed by XSync, so the server has done it before the test looks at
 * the screen or the program under test. KeyboardIsFree probes with a grab it releases at once on a
 * second connection.
 */
#include "HostWindows.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <stdexcept>

namespace qv::test {

namespace {
// FDisplay is held as void*; this casts it back to Xlib's Display.
Display* Dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

HostWindow::HostWindow(const std::string& displayName, int x, int y, int width, int height,
                       std::uint32_t background, bool inputOnly)
    : FX(x), FY(y) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) throw std::runtime_error("cannot open " + displayName);
  FDisplay = display;
  const Window root = DefaultRootWindow(display);
  // The container sits at (x - 5, y - 5) and holds the window at (5, 5).
  FContainer = XCreateSimpleWindow(display, root, x - 5, y - 5, static_cast<unsigned>(width) + 400,
                                   static_cast<unsigned>(height) + 400, 0, 0, 0x202020);
  if (inputOnly)
    FWindow = XCreateWindow(display, FContainer, 5, 5, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0,
                            nullptr);
  else
    FWindow = XCreateSimpleWindow(display, FContainer, 5, 5, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 0, background);
  // Only the container is mapped here; the window stays unmapped until Map.
  XMapWindow(display, FContainer);
  XSync(display, False);
}

HostWindow::~HostWindow() {
  Destroy();
  XDestroyWindow(Dpy(FDisplay), FContainer);
  XCloseDisplay(Dpy(FDisplay));
}

void HostWindow::Map() {
  XMapWindow(Dpy(FDisplay), FWindow);
  XSync(Dpy(FDisplay), False);
}

void HostWindow::Unmap() {
  XUnmapWindow(Dpy(FDisplay), FWindow);
  XSync(Dpy(FDisplay), False);
}

void HostWindow::Resize(int width, int height) {
  XResizeWindow(Dpy(FDisplay), FWindow, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(Dpy(FDisplay), False);
}

void HostWindow::Destroy() {
  // An id of 0 marks the window as gone, so Destroy may be called again and the destructor skips
  // it.
  if (FWindow == 0) return;
  XDestroyWindow(Dpy(FDisplay), FWindow);
  XSync(Dpy(FDisplay), False);
  FWindow = 0;
}

void HostWindow::Clear() {
  XClearWindow(Dpy(FDisplay), FWindow);
  XSync(Dpy(FDisplay), False);
}

bool KeyboardIsFree(const std::string& displayName) {
  Display* other = XOpenDisplay(displayName.c_str());
  if (!other) return false;
  // The grab succeeds only while no other client holds the keyboard, and is released at once so
  // the probe leaves nothing held.
  const int result = XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync,
                                   GrabModeAsync, CurrentTime);
  XUngrabKeyboard(other, CurrentTime);
  XCloseDisplay(other);
  return result == GrabSuccess;
}

std::string HexId(XWindow window, bool upper) {
  char text[32];
  // Window 6291466 gives "0x60000A", or "0x60000a" when upper is false; the "0x" prefix stays
  // lower case.
  std::snprintf(text, sizeof text, upper ? "0x%lX" : "0x%lx", window);
  return text;
}

}  // namespace qv::test
