// quorlune.scr /a under Wine, as the display settings start it to change
// the screen-saver password: the system's MPR.DLL is called with the host's
// window (Wine's takes the call and shows nothing); every failure ends in
// the error box, owned by the window of "/a:<window>", which waits for the
// user; the process always ends with exit code 0. The arguments the library
// receives are checked with stand-in libraries in win_app_tests.
#include <gtest/gtest.h>

#include "ScreenCapture.h"
#include "ScreenSaverProcess.h"
#include "support/Poll.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qv::wintest::Capture;
using qv::wintest::CaptureScreen;
using qv::wintest::PressKey;
using qv::wintest::PumpMessages;
using qv::wintest::ScreenSaverProcess;
using qv::test::WaitUntil;
using qv::wintest::WindowNumber;

constexpr const char* kBoxCaption = "Shufflane Screen Saver";
constexpr int kBoxTextId = 0xFFFF;   // the message's static in the system's box
constexpr int kBoxIconId = 0x0440;   // and its icon's

// The test's own window, standing for the display settings' dialog.
class HostWindow {
 public:
  HostWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QvTestPasswordHost";
    RegisterClassA(&windowClass);
    FWindow = CreateWindowExA(0, windowClass.lpszClassName, "password host",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
  }
  ~HostWindow() { DestroyWindow(FWindow); }
  HWND Handle() const { return FWindow; }
  std::string Number() const { return WindowNumber(FWindow); }

 private:
  HWND FWindow;
};

std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The texts of the box's visible push buttons.
BOOL CALLBACK CollectButton(HWND child, LPARAM data) {
  char className[32] = {};
  GetClassNameA(child, className, sizeof className);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (std::string(className) == "Button" && IsWindowVisible(child) &&
      (style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON)
    reinterpret_cast<std::vector<std::string>*>(data)->push_back(WindowText(child));
  return TRUE;
}

// The box's icon, read from the screen, is the system's stop icon as this
// program draws it on the same background. (Icon handles are the process's
// own under Wine, so the pixels are compared.)
bool ShowsTheStopIcon(HWND icon) {
  RECT rect;
  if (!icon || !IsWindowVisible(icon) || !GetWindowRect(icon, &rect)) return false;
  const int size = GetSystemMetrics(SM_CXICON);
  const qv::test::Screenshot shown = CaptureScreen(rect.left, rect.top, size, size);
  const auto background = shown.Pixel(0, 0);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(background[0], background[1], background[2]));
  RECT all{0, 0, size, size};
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  DrawIconEx(memory, 0, 0, LoadIconA(nullptr, IDI_HAND), size, size, 0, nullptr, DI_NORMAL);
  const qv::test::Screenshot expected = Capture(memory, 0, 0, size, size);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return shown.Pixels == expected.Pixels;
}

std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\";
}

// Wine's load order for one DLL of quorlune.scr, set in Wine's own registry
// key for that program while the object lives ("" = not loaded at all).
class WineDllOverride {
 public:
  WineDllOverride(const char* dll, const char* loadOrder) : FDll(dll) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &FKey, nullptr);
    RegSetValueExA(FKey, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>(loadOrder),
                   static_cast<DWORD>(strlen(loadOrder) + 1));
  }
  ~WineDllOverride() {
    RegDeleteValueA(FKey, FDll);
    RegCloseKey(FKey);
  }

 private:
  static constexpr const char* kKey = "Software\\Wine\\AppDefaults\\quorlune.scr\\DllOverrides";
  const char* FDll;
  HKEY FKey = nullptr;
};

struct ChangeCase {
  const char* name;
  std::string (*arguments)(const HostWindow& host);
  std::string (*message)();  // nullptr: no box, the system's routine runs
  bool ownedByHost;
  const char* disabledDll = nullptr;  // one Wine is told not to load
};

class WinChangePassword : public testing::TestWithParam<ChangeCase> {};

TEST_P(WinChangePassword, EndsWithExitCodeZero) {
  const ChangeCase& c = GetParam();
  HostWindow host;
  ASSERT_NE(host.Handle(), nullptr);
  PumpMessages();
  std::optional<WineDllOverride> disabled;
  if (c.disabledDll) disabled.emplace(c.disabledDll, "");
  ScreenSaverProcess change(c.arguments(host));

  if (!c.message) {
    // Wine's MPR.DLL takes the call and shows nothing; the program makes no
    // window of its own and ends.
    std::optional<DWORD> code;
    ASSERT_TRUE(WaitUntil([&] { PumpMessages(); return (code = change.WaitForExit(0ms)).has_value(); }, 30s));
    EXPECT_EQ(code, std::optional<DWORD>(0));
    return;
  }

  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { PumpMessages(); return (box = change.VisibleWindow()) != nullptr; }, 30s))
      << "no box";
  EXPECT_EQ(WindowText(box), kBoxCaption);
  char text[512] = {};
  GetDlgItemTextA(box, kBoxTextId, text, sizeof text);
  EXPECT_EQ(std::string(text), c.message());
  // Polled: the box may be found before it has been painted.
  EXPECT_TRUE(WaitUntil([&] { PumpMessages(); return ShowsTheStopIcon(GetDlgItem(box, kBoxIconId)); }, 5s));
  std::vector<std::string> buttons;
  EnumChildWindows(box, CollectButton, reinterpret_cast<LPARAM>(&buttons));
  EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(GetWindow(box, GW_OWNER), c.ownedByHost ? host.Handle() : nullptr);
  if (c.ownedByHost) {
    EXPECT_FALSE(IsWindowEnabled(host.Handle())) << "the box is modal to its owner";
  }

  // The box waits for the user; the process goes on only after it.
  PumpMessages();
  EXPECT_TRUE(change.Running());
  SetForegroundWindow(box);
  PressKey(VK_RETURN);
  std::optional<DWORD> code;
  EXPECT_TRUE(WaitUntil([&] { PumpMessages(); return (code = change.WaitForExit(0ms)).has_value(); }, 30s));
  EXPECT_EQ(code, std::optional<DWORD>(0));
  EXPECT_TRUE(IsWindowEnabled(host.Handle()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinChangePassword,
    testing::Values(
        ChangeCase{"HandleGivenCallsTheSystem",
                   [](const HostWindow& host) { return "/a " + host.Number(); }, nullptr, false},
        ChangeCase{"NoSecondArgument", [](const HostWindow&) { return std::string("/a"); },
                   [] { return std::string("'' is not a valid integer value"); }, false},
        ChangeCase{"ColonFormOwnsTheBoxButGivesNoHandle",
                   [](const HostWindow& host) { return "/a:" + host.Number(); },
                   [] { return std::string("'' is not a valid integer value"); }, true},
        ChangeCase{"HandleNotANumber", [](const HostWindow&) { return std::string("/a 12x"); },
                   [] { return std::string("'12x' is not a valid integer value"); }, false},
        // Wine told not to load its MPR.DLL: as on a system without one.
        ChangeCase{"SystemLibraryMissing",
                   [](const HostWindow& host) { return "/a:" + host.Number() + " " + host.Number(); },
                   [] {
                     return "Could not load library " + SystemFolder() +
                            "MPR.DLL -  The password cannot be changed";
                   },
                   true, "mpr"}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
