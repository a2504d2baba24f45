// The X server's own floor for a show that changes the whole screen once
// per refresh: see ServerCopyFloor.h.
#include "ServerCopyFloor.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "ProcFigures.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto kSpan = 5s;
constexpr double kRefreshRate = 60;

}  // namespace

double ServerCopyFloor(const std::string& displayName, int W, int H, int pictureWidth,
                       pid_t serverPid) {
  Display* x = XOpenDisplay(displayName.c_str());
  if (!x) return -1;
  const int screen = DefaultScreen(x);
  const Window root = RootWindow(x, screen);
  XSetWindowAttributes attributes{};
  // Override-redirect keeps a window manager from moving or framing the window, so it stays at 0,0
  // over the screen.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(x, screen);
  const Window window =
      XCreateWindow(x, root, 0, 0, static_cast<unsigned>(W), static_cast<unsigned>(H), 0,
                    CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(x, window);
  const Pixmap picture = XCreatePixmap(x, window, static_cast<unsigned>(pictureWidth),
                                       static_cast<unsigned>(H), DefaultDepth(x, screen));
  GC gc = XCreateGC(x, window, 0, nullptr);
  XSetForeground(x, gc, WhitePixel(x, screen));
  XFillRectangle(x, picture, gc, 0, 0, static_cast<unsigned>(pictureWidth),
                 static_cast<unsigned>(H));
  // XSync and half a second let the map and the fill finish before the server's time is sampled,
  // keeping setup out of the figure.
  XSync(x, False);
  std::this_thread::sleep_for(500ms);
  const double server0 = ProcessorSeconds(serverPid);
  const auto t0 = Clock::now();
  auto next = t0;
  int column = 0;
  while (Clock::now() - t0 < kSpan) {
    XCopyArea(x, picture, window, gc, column, 0, static_cast<unsigned>(W),
              static_cast<unsigned>(H), 0, 0);
    // Wraps over pictureWidth - W + 1 starting columns; when pictureWidth equals W it stays 0 and
    // every copy reads the same source.
    column = (column + 1) % (pictureWidth - W + 1);
    // Waits until the server has done this copy, as a paced frame is finished before the next
    // period.
    XSync(x, False);
    // Deadlines step from t0 by 16666 µs each, so a slow copy does not push later periods back;
    // sleep_until returns at once when late.
    next += std::chrono::microseconds(static_cast<long>(1e6 / kRefreshRate));
    std::this_thread::sleep_until(next);
  }
  const double server1 = ProcessorSeconds(serverPid);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  XFreeGC(x, gc);
  XFreePixmap(x, picture);
  XDestroyWindow(x, window);
  XCloseDisplay(x);
  // Percent of one core: 0.5 s of server time over 5 s gives 10.
  return 100 * (server1 - server0) / seconds;
}

