/*
 * Runs a private Xvfb server and talks to an X display for end-to-end tests. XServer claims a
 * display number with a lock file, starts Xvfb on it, and reads back through a pipe the number
 * Xvfb writes once it listens; the destructor stops the server and frees the lock. XDisplay opens
 * a connection and wraps its queries in Impl::Guarded, so a window that vanishes mid-query gives
 * an empty result instead of an X error. On top of these it offers screen capture, window search
 * and polling waits, and drives input by running xdotool on the same display.
 */
#include "support/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/Poll.h"
#include "support/Process.h"

namespace qv::test {

// ---- XServer

XServer::XServer(int width, int height, bool shm) : XServer(width, height, shm, {}) {}

namespace {

// Claims a display number with the lock file an X server given that number
// makes, holding this process's id: test programs in network namespaces of
// their own (unshare -n) share the file system's sockets, and a program
// started in yet another namespace (the dialog's, for its instance guard)
// reaches the server only through them. Xvfb makes no lock file when it
// chooses the number itself (-displayfd), so the test claims one for it.
// A lock file of a process that is gone is taken over.
bool ClaimDisplay(const std::string& lockFile) {
  // Two tries: the second comes after removing a lock whose process is gone.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL makes the creation atomic, so of two tests racing for one number only one wins.
    const int fd = open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
    if (fd >= 0) {
      char text[16];
      // The pid right-aligned in ten characters plus a newline, eleven bytes; for example pid 4321
      // becomes six spaces, then 4321 and a newline.
      const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
      // A short write returns false, and the caller then moves on to the next number.
      const bool written = write(fd, text, static_cast<size_t>(length)) == length;
      close(fd);
      return written;
    }
    int pid = 0;
    std::ifstream(lockFile) >> pid;
    // (Not yet written: being claimed right now.)
    if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) return false;
    // Only a lock whose pid gives ESRCH, no such process, is removed; a live owner, or one another
    // user owns (EPERM), keeps it.
    unlink(lockFile.c_str());
  }
  // Reached after two failed creations, for example when another process took the number between
  // the removal and the retry.
  return false;
}

}  // namespace

XServer::XServer(int width, int height, bool shm, const std::vector<std::string>& extraArgs) {
  // Depth 24, so Capture can read 8-bit colour channels.
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // TCP is off, so only local sockets reach the server; MIT-SHM is switched on or off as asked.
  std::vector<std::string> args{"-screen", "0", screen, "-nolisten", "tcp",
                                shm ? "+extension" : "-extension", "MIT-SHM"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // Above the numbers servers that choose their own take (from 0 up).
  const int first = static_cast<int>(getpid() % 400);
  // Each of the 400 numbers from 100 to 499 is tried once before giving up.
  for (int tried = 0; tried < 400; ++tried) {
    const int number = 100 + (first + tried) % 400;
    const std::string lockFile = "/tmp/.X" + std::to_string(number) + "-lock";
    if (!ClaimDisplay(lockFile)) continue;
    FLockFile = lockFile;
    // On success the lock stays held while the server runs; the destructor removes it.
    if (Start(number, args)) return;
    // A server that did not start gives its number back before the next one is tried.
    unlink(FLockFile.c_str());
    FLockFile.clear();
  }
  // FProcess holds the last attempt, so its output tells why it failed.
  throw std::runtime_error("Xvfb did not start: " + (FProcess ? FProcess->Output() : ""));
}

bool XServer::Start(int number, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot create a pipe for Xvfb");
  // Xvfb writes the display number to the descriptor once it listens; the
  // child inherits it (pipe() descriptors are not close-on-exec).
  std::vector<std::string> all{":" + std::to_string(number), "-displayfd", std::to_string(fds[1])};
  all.insert(all.end(), args.begin(), args.end());
  // The bare name Xvfb is looked up in PATH by Process.
  FProcess = std::make_unique<Process>("Xvfb", all);
  // The parent closes its write end, so the read sees end of file once Xvfb exits without writing.
  close(fds[1]);
  std::string written;
  // A fixed 30 seconds, not scaled by TimeoutScale.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits at most 100 ms at a time, so a server that died is noticed between reads.
    if (poll(&p, 1, 100) > 0) {
      char c;
      ssize_t n = read(fds[0], &c, 1);
      // The number ends at the newline; end of file or a read error ends it too.
      if (n <= 0 || c == '\n') break;
      written += c;
    } else if (!FProcess->Running()) {
      break;
    }
  }
  close(fds[0]);
  // Nothing read means Xvfb exited or never answered; that Process kills it when it is replaced on
  // the next attempt or destroyed.
  if (written.empty()) return false;
  // The display name is built from what Xvfb wrote; "123" gives ":123".
  FDisplayName = ":" + written;
  return true;
}

XServer::~XServer() {
  // SIGTERM first with 10 seconds (scaled) to exit, then SIGKILL; the Process destructor reaps the
  // child.
  FProcess->Kill(SIGTERM);
  if (!FProcess->WaitForExit(10s)) FProcess->Kill(SIGKILL);
  if (!FLockFile.empty()) unlink(FLockFile.c_str());
}

// ---- XDisplay

namespace {

// Errors for windows that vanish between a lookup and a query are expected;
// they only mark the query as failed.
thread_local bool gXError = false;
// Returning 0 lets Xlib carry on; Guarded reads the flag afterwards.
int RecordError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}

}  // namespace

struct XDisplay::Impl {
  Display* Connection = nullptr;

  // Runs a query with errors recorded instead of reported; false on error.
  template <typename F>
  bool Guarded(F&& query) {
    // The first sync flushes earlier requests so their errors are not blamed on this query; the
    // second waits for the query's own errors.
    XSync(Connection, False);
    auto previous = XSetErrorHandler(RecordError);
    gXError = false;
    query();
    XSync(Connection, False);
    // The previous handler comes back after every query, so code outside Guarded keeps its own
    // error handling.
    XSetErrorHandler(previous);
    return !gXError;
  }

  // only_if_exists is False, so an unknown name still gets an atom.
  Atom Intern(const char* name) { return XInternAtom(Connection, name, False); }
};

XDisplay::XDisplay(const std::string& name) : FImpl(std::make_unique<Impl>()) {
  FName = name;
  // An empty name takes DISPLAY from the environment; FName is kept for the xdotool runs.
  if (FName.empty()) {
    const char* env = std::getenv("DISPLAY");
    FName = env ? env : "";
  }
  FImpl->Connection = XOpenDisplay(FName.c_str());
  if (!FImpl->Connection) throw std::runtime_error("cannot open display '" + FName + "'");
}

XDisplay::~XDisplay() { XCloseDisplay(FImpl->Connection); }

int XDisplay::Width() const {
  return DisplayWidth(FImpl->Connection, DefaultScreen(FImpl->Connection));
}
int XDisplay::Height() const {
  return DisplayHeight(FImpl->Connection, DefaultScreen(FImpl->Connection));
}
XWindow XDisplay::Root() const { return DefaultRootWindow(FImpl->Connection); }

// Whether the server offers MIT-SHM, which XServer's shm argument turns on or off.
bool XDisplay::HasShm() const { return XShmQueryExtension(FImpl->Connection); }

void XDisplay::Sync() { XSync(FImpl->Connection, False); }

Screenshot XDisplay::Capture() { return Capture(0, 0, Width(), Height()); }

Screenshot XDisplay::Capture(int x, int y, int width, int height) {
  Screenshot shot;
  XImage* image = nullptr;
  // Guarded turns an area outside the screen into a null image and the throw below, instead of
  // Xlib's default error handling.
  FImpl->Guarded([&] {
    image = XGetImage(FImpl->Connection, Root(), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
  });
  if (!image) throw std::runtime_error("XGetImage failed");
  shot.Width = width;
  shot.Height = height;
  // Three bytes per pixel; a 100 by 50 area gives 15000 bytes.
  shot.Pixels.resize(static_cast<size_t>(width) * height * 3);
  // Each mask's lowest bit gives its shift; 8-bit channels on a 24-bit visual.
  auto shiftOf = [](unsigned long mask) {
    int shift = 0;
    // Counts the mask's trailing zero bits; a mask of 0xff0000 gives 16. A zero mask gives 0
    // instead of looping forever.
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  };
  int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask),
      bs = shiftOf(image->blue_mask);
  std::uint8_t* out = shot.Pixels.data();
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // XGetPixel hides the image's byte order and bits per pixel, at the cost of one call per
      // pixel.
      unsigned long pixel = XGetPixel(image, col, row);
      *out++ = static_cast<std::uint8_t>((pixel & image->red_mask) >> rs);
      *out++ = static_cast<std::uint8_t>((pixel & image->green_mask) >> gs);
      *out++ = static_cast<std::uint8_t>((pixel & image->blue_mask) >> bs);
    }
  }
  // The image is freed here; shot keeps its own copy of the pixels.
  XDestroyImage(image);
  return shot;
}

// Returns the instance name first and the class second, each empty when it is not set or the
// window is gone.
std::array<std::string, 2> XDisplay::WindowClass(XWindow window) {
  std::array<std::string, 2> names;
  FImpl->Guarded([&] {
    XClassHint hint{};
    if (XGetClassHint(FImpl->Connection, window, &hint)) {
      if (hint.res_name) names[0] = hint.res_name;
      if (hint.res_class) names[1] = hint.res_class;
    }
    // hint starts zeroed, so these frees only act on strings Xlib returned.
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  });
  return names;
}

std::string XDisplay::Title(XWindow window) {
  std::string title;
  FImpl->Guarded([&] {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Asks for _NET_WM_NAME as UTF-8, at most 1024 32-bit units (4096 bytes); with format 8, count
    // is the number of bytes.
    if (XGetWindowProperty(FImpl->Connection, window, FImpl->Intern("_NET_WM_NAME"), 0, 1024, False,
                           FImpl->Intern("UTF8_STRING"), &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
      title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    // Without a UTF-8 title, it falls back to WM_NAME through XFetchName.
    if (title.empty()) {
      char* name = nullptr;
      if (XFetchName(FImpl->Connection, window, &name) && name) {
        title = name;
        XFree(name);
      }
    }
  });
  return title;
}

std::optional<pid_t> XDisplay::WindowPid(XWindow window) {
  std::optional<pid_t> pid;
  FImpl->Guarded([&] {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Exactly one CARDINAL of format 32 is accepted.
    if (XGetWindowProperty(FImpl->Connection, window, FImpl->Intern("_NET_WM_PID"), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
      // Xlib hands format-32 data back as longs, so the value is read as unsigned long even on
      // 64-bit systems.
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
  });
  return pid;
}

std::optional<WindowGeometry> XDisplay::Geometry(XWindow window) {
  std::optional<WindowGeometry> result;
  FImpl->Guarded([&] {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(FImpl->Connection, window, &attributes)) return;
    int x = 0, y = 0;
    Window child;
    // The position is relative to the root; a window at 10,20 inside a frame at 100,50 gives
    // 110,70.
    if (!XTranslateCoordinates(FImpl->Connection, window, Root(), 0, 0, &x, &y, &child)) return;
    result = WindowGeometry{x, y, attributes.width, attributes.height};
  });
  return result;
}

bool XDisplay::Viewable(XWindow window) {
  bool viewable = false;
  FImpl->Guarded([&] {
    XWindowAttributes attributes;
    // IsViewable needs the window and all its ancestors mapped; a mapped window under an unmapped
    // parent reports IsUnviewable.
    if (XGetWindowAttributes(FImpl->Connection, window, &attributes))
      viewable = attributes.map_state == IsViewable;
  });
  return viewable;
}

bool XDisplay::OverrideRedirect(XWindow window) {
  bool result = false;
  FImpl->Guarded([&] {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(FImpl->Connection, window, &attributes))
      result = attributes.override_redirect;
  });
  return result;
}

std::vector<std::string> XDisplay::AtomProperty(XWindow window, const std::string& property) {
  std::vector<std::string> names;
  FImpl->Guarded([&] {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Reads at most 1024 atoms.
    if (XGetWindowProperty(FImpl->Connection, window, FImpl->Intern(property.c_str()), 0, 1024,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
      // As with _NET_WM_PID, format-32 items come back as longs, the size of Atom.
      auto* atoms = reinterpret_cast<Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        // Each atom is turned back into its name; an atom without a name is skipped.
        char* name = XGetAtomName(FImpl->Connection, atoms[i]);
        if (name) {
          names.emplace_back(name);
          XFree(name);
        }
      }
    }
    if (data) XFree(data);
  });
  return names;
}

XWindow XDisplay::FocusWindow() {
  Window focus = 0;
  int revert;
  XGetInputFocus(FImpl->Connection, &focus, &revert);
  // PointerRoot is reported as the root window; any other value, None included, is returned as it
  // is.
  return focus == PointerRoot ? Root() : focus;
}

bool XDisplay::WaitForFocus(XWindow window, std::chrono::milliseconds timeout) {
  // Polls every 10 ms, the default step, within the scaled timeout.
  return WaitUntil([&] { return FocusWindow() == window; }, timeout);
}

std::optional<Screenshot> XDisplay::WaitForStillArea(int x, int y, int width, int height,
                                                     std::chrono::milliseconds timeout,
                                                     const Screenshot* unlike) {
  // Long enough for a program to go from one event to the next paint.
  constexpr auto kRest = std::chrono::milliseconds(300);
  // last holds the newest distinct capture and since the time it first appeared; the area is still
  // once the same pixels last for kRest.
  std::optional<Screenshot> last;
  auto since = std::chrono::steady_clock::now();
  const bool still = WaitUntil(
      [&] {
        Screenshot shot = Capture(x, y, width, height);
        const auto now = std::chrono::steady_clock::now();
        // A capture equal to unlike, the picture before an expected change, restarts the wait, so
        // the old screen at rest is not taken for the new one.
        if (unlike && shot.Pixels == unlike->Pixels) {
          last.reset();
          return false;
        }
        // Any change restarts the rest; if captures at 0, 20 and 40 ms all differ, since becomes
        // 40 ms, and the first equal capture at or after 340 ms ends the wait.
        if (!last || shot.Pixels != last->Pixels) {
          last = std::move(shot);
          since = now;
          return false;
        }
        return now - since >= kRest;
      },
      timeout, std::chrono::milliseconds(20));
  // A timeout gives nullopt, not the last capture.
  if (!still) return std::nullopt;
  return last;
}

std::vector<XWindow> XDisplay::FindWindows(const WindowQuery& query) {
  std::vector<XWindow> found;
  // A depth-first walk of the whole tree with an explicit stack; every child is queued whether it
  // matches or not, so the children of windows that do not match are searched too.
  std::vector<Window> pending{Root()};
  while (!pending.empty()) {
    Window parent = pending.back();
    pending.pop_back();
    Window rootReturn, parentReturn, *children = nullptr;
    unsigned count = 0;
    // A parent that vanished since it was queued is skipped.
    if (!FImpl->Guarded([&] {
          XQueryTree(FImpl->Connection, parent, &rootReturn, &parentReturn, &children, &count);
        }))
      continue;
    for (unsigned i = 0; i < count; ++i) {
      Window window = children[i];
      pending.push_back(window);
      // Every filter that is set must match; unset filters pass.
      if (query.ViewableOnly && !Viewable(window)) continue;
      if (query.Title && Title(window) != *query.Title) continue;
      // The optionals are compared, so a window without _NET_WM_PID never matches a set Pid.
      if (query.Pid && WindowPid(window) != query.Pid) continue;
      found.push_back(window);
    }
    if (children) XFree(children);
  }
  return found;
}

std::optional<XWindow> XDisplay::WaitForWindow(const WindowQuery& query,
                                               std::chrono::milliseconds timeout) {
  std::optional<XWindow> result;
  WaitUntil(
      [&] {
        auto windows = FindWindows(query);
        // The first match in walk order is taken; a later walk may find a different one first.
        if (!windows.empty()) result = windows.front();
        return result.has_value();
      },
      timeout, 20ms);
  return result;
}

void XDisplay::RunXdotool(const std::vector<std::string>& args) {
  // Flushes this connection's pending requests first, so xdotool sees what this test has already
  // sent to the server.
  XSync(FImpl->Connection, False);
  // Only DISPLAY is changed; the rest of the test's environment passes through.
  Process xdotool("xdotool", args, {{"DISPLAY", FName}});
  auto code = xdotool.WaitForExit(20s);
  // A timeout gives nullopt, which also differs from 0, so it throws as a failure does.
  if (code != 0) throw std::runtime_error("xdotool failed: " + xdotool.Output());
}

// keysym is a name xdotool understands, such as Return.
void XDisplay::Key(const std::string& keysym) { RunXdotool({"key", keysym}); }

void XDisplay::MovePointer(int x, int y) {
  RunXdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

// Button numbers follow X: 1 is the left button, 3 the right.
void XDisplay::Click(int button) { RunXdotool({"click", std::to_string(button)}); }

}  // namespace qv::test
