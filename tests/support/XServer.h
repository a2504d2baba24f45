// The X side of the Linux test harness: a private virtual X server of a
// chosen size, and a connection that finds windows, reads their state,
// takes screenshots and sends input (through xdotool). No X11 header shows
// here, so tests that include it keep the Xlib macros out of their code (a
// test that needs Xlib itself includes it after GoogleTest: Xlib defines
// None and Bool as macros).
#pragma once
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Screenshot.h"

namespace qv::test {

class Process;

// An X window id.
using XWindow = unsigned long;

// A private Xvfb of one screen, width x height at 24 bits; with shm false
// the server lacks the shared-memory extension (MIT-SHM).
class XServer {
 public:
  XServer(int width, int height, bool shm = true);
  // The same with more arguments for Xvfb (such as "-noreset").
  XServer(int width, int height, bool shm, const std::vector<std::string>& extraArgs);
  ~XServer();  // ends the server
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // ":N", for the DISPLAY variable.
  const std::string& DisplayName() const { return FDisplayName; }

 private:
  // Starts Xvfb on that number; false when it could not listen there.
  bool Start(int number, const std::vector<std::string>& args);
  std::unique_ptr<Process> FProcess;
  std::string FDisplayName;
  std::string FLockFile;  // the number's lock file, this process's
};

// A window's frame in root coordinates.
struct WindowGeometry {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const WindowGeometry&) const = default;
};

// What a window lookup matches: the title (exact), the owning process
// (_NET_WM_PID), and whether only mapped (viewable) windows count.
struct WindowQuery {
  std::optional<std::string> Title = std::nullopt;
  std::optional<pid_t> Pid = std::nullopt;
  bool ViewableOnly = true;
};

class XDisplay {
 public:
  // Connects to the named display ("" = $DISPLAY); throws when it cannot.
  explicit XDisplay(const std::string& name = "");
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  const std::string& Name() const { return FName; }
  int Width() const;
  int Height() const;
  XWindow Root() const;
  // Whether the server offers the shared-memory extension.
  bool HasShm() const;

  // Screenshot of the root window (or of a part of it).
  Screenshot Capture();
  Screenshot Capture(int x, int y, int width, int height);

  // Every window below the root, depth first, that matches.
  std::vector<XWindow> FindWindows(const WindowQuery& query);
  // Polls until a matching window exists; nullopt at the deadline.
  std::optional<XWindow> WaitForWindow(const WindowQuery& query, std::chrono::milliseconds timeout);

  // Queries of one window; a window that is gone gives empty answers.
  std::string Title(XWindow window);
  // WM_CLASS: the instance name and the class ("" where unset).
  std::array<std::string, 2> WindowClass(XWindow window);
  std::optional<pid_t> WindowPid(XWindow window);
  std::optional<WindowGeometry> Geometry(XWindow window);
  bool Viewable(XWindow window);
  bool OverrideRedirect(XWindow window);
  // Names of the atoms in an ATOM-list property (e.g. "_NET_WM_STATE").
  std::vector<std::string> AtomProperty(XWindow window, const std::string& property);
  // The window that has the keyboard focus (0 = none).
  XWindow FocusWindow();
  // Polls until window has the keyboard focus; false at the deadline. A
  // program that gives its window the focus once it is ready for keys
  // takes them from then on.
  bool WaitForFocus(XWindow window, std::chrono::milliseconds timeout);
  // Polls an area of the screen until it has shown the same picture for a
  // short rest (nothing is painting there any more) and returns that
  // picture; with unlike, a picture equal to it does not count (the change
  // awaited has not come yet). nullopt at the deadline.
  std::optional<Screenshot> WaitForStillArea(int x, int y, int width, int height,
                                             std::chrono::milliseconds timeout,
                                             const Screenshot* unlike = nullptr);

  // Input, as a user gives it (xdotool): a key by keysym name ("c",
  // "shift", "Escape"), pointer moves in root coordinates, button clicks.
  // Each returns when xdotool has sent the events.
  void Key(const std::string& keysym);
  void MovePointer(int x, int y);
  void Click(int button = 1);

  // Sends the requests still buffered and waits for the server.
  void Sync();

 private:
  void RunXdotool(const std::vector<std::string>& args);
  struct Impl;
  std::unique_ptr<Impl> FImpl;
  std::string FName;
};

}  // namespace qv::test
