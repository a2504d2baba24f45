// quorlune.scr started as Windows' screen-saver host starts it, and the
// key presses and message pumping the end-to-end tests under Wine share
// (their waits are support/Poll.h, as on Linux).
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace qv::wintest {

// A key pressed and released as the keyboard would.
void PressKey(WORD key);

// Handles this thread's waiting messages: a test's own host window must
// answer while the screen saver paints into it or a box disables it.
void PumpMessages();

// A window as the host names it on the command line ("/p 1234").
std::string WindowNumber(HWND window);

// A started copy of the screen saver (QV_TEST_SCR); ended by the destructor
// if need be.
class ScreenSaverProcess {
 public:
  explicit ScreenSaverProcess(const std::string& arguments);
  ~ScreenSaverProcess();
  ScreenSaverProcess(const ScreenSaverProcess&) = delete;
  ScreenSaverProcess& operator=(const ScreenSaverProcess&) = delete;

  bool Running() const;
  // The exit code once the process has ended within the timeout.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;
  // The process's visible top-level window, or nullptr.
  HWND VisibleWindow() const;

 private:
  PROCESS_INFORMATION FInfo{};
};

}  // namespace qv::wintest
