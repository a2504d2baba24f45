/*
 * Starts the screen saver with the given arguments and holds its handles until destruction, which
 * terminates it if it is still running; the helpers press keys, drain this thread's message queue,
 * render a window handle as a decimal number and find the process's first visible top-level
 * window.
 */
#include "ScreenSaverProcess.h"

#include <cstdint>
#include <stdexcept>
#include <thread>

namespace qv::wintest {

void PressKey(WORD key) {
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Down and up go in one call, so no other input lands between them.
  SendInput(2, input, sizeof(INPUT));
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

std::string WindowNumber(HWND window) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

namespace {

struct WindowSearch {
  DWORD Pid;
  HWND Found;
};

// A named function with the system's calling convention (a lambda has the
// compiler's, which differs on 32-bit Windows).
BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // FALSE stops the enumeration at the first match; with no match Found keeps its nullptr.
  if (pid == search->Pid && IsWindowVisible(window)) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

ScreenSaverProcess::ScreenSaverProcess(const std::string& arguments) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  const char* program = QV_TEST_SCR;
  // Quoted so a path with spaces stays one token; CreateProcessA may write into the command line,
  // hence the writable buffer.
  std::string commandLine = "\"" + std::string(program) + "\" " + arguments;
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &FInfo))
    throw std::runtime_error("cannot start " + commandLine);
}

ScreenSaverProcess::~ScreenSaverProcess() {
  // Ended with exit code 9, then waited on for up to ten seconds before its handles close.
  if (Running()) TerminateProcess(FInfo.hProcess, 9);
  WaitForSingleObject(FInfo.hProcess, 10000);
  CloseHandle(FInfo.hProcess);
  CloseHandle(FInfo.hThread);
}

bool ScreenSaverProcess::Running() const {
  // A zero-timeout wait times out only while the process is alive.
  return WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ScreenSaverProcess::WaitForExit(std::chrono::milliseconds timeout) const {
  // A timeout or a failed wait gives nullopt.
  if (WaitForSingleObject(FInfo.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(FInfo.hProcess, &code);
  return code;
}

HWND ScreenSaverProcess::VisibleWindow() const {
  WindowSearch search{FInfo.dwProcessId, nullptr};
  EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

}  // namespace qv::wintest
