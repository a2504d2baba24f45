// quorlune.scr under Wine, as Windows' screen-saver host starts it: what
// only this system has of the show (/s) over the whole screen on top, the
// single instance, and the preview (/p) in a host window of this program.
// The scenarios of every system (tests/display/ShowScenarios.cpp) run here
// over WinShowDriver, with the first frames' cases below.
#include <gtest/gtest.h>

#include "ScreenCapture.h"
#include "ScreenSaverProcess.h"
#include "support/Poll.h"
#include "WinShowDriver.h"
#include "WinTestSupport.h"

#include <chrono>
#include <map>

#include "ShowScenarios.h"

namespace {

using namespace std::chrono_literals;
using qv::test::ExpectedFrame;
using qv::test::FirstFrame;
using qv::test::FirstFrameCase;
using qv::test::MaxDifference;
using qv::test::Screenshot;
using qv::test::Stretch;
using qv::test::TestPicture;
using qv::wintest::CaptureScreen;
using qv::wintest::PressKey;
using qv::wintest::PumpMessages;
using qv::wintest::ScreenSaverProcess;
using qv::test::WaitUntil;
using qv::wintest::WindowNumber;

// The scenarios of this system alone, with the Windows side of the driver
// at hand.
class WinShow : public qv::test::ShowTest {
 protected:
  qv::wintest::WinShowDriver& win = static_cast<qv::wintest::WinShowDriver&>(*driver);
  std::unique_ptr<ScreenSaverProcess>& show = win.show;
  const HWND& window = win.window;
};

TEST_F(WinShow, WindowCoversTheScreenOnTopAndEndsWithEscape) {
  const TestPicture picture{W + 40, H, 1};
  Settings({});
  WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  RECT rect;
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(rect.right - rect.left, W);
  EXPECT_EQ(rect.bottom - rect.top, H);
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 5s));
  Screenshot last;
  EXPECT_TRUE(WaitForFrame(ExpectedFrame(picture, Stretch::None, W, H, 0), 0, 0, last));
  PressKey(VK_ESCAPE);
  EXPECT_EQ(show->WaitForExit(10s), std::optional<DWORD>(0));
}

// Fewer cases than on Linux: each picture here is as large as Wine's screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFrame,
    testing::Values(
        // Unstretched and lower than the screen: black bands, exact pixels.
        FirstFrameCase{"WiderAndLowerUnstretched",
                       [](int w, int) { return TestPicture{w + 100, 301, 2}; }, Stretch::None, 0,
                       0},
        FirstFrameCase{"QualityStretch",
                       [](int w, int h) {
                         return TestPicture{w, h / 2, 2, TestPicture::Pattern::Ramp};
                       },
                       Stretch::Quality, 6, 3}),
    [](const testing::TestParamInfo<FirstFrameCase>& info) { return info.param.name; });

TEST_F(WinShow, SecondShowEndsAtOnceWithoutAWindow) {
  const TestPicture picture{W + 40, H, 1};
  Settings({});
  WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  ScreenSaverProcess second("/s");
  EXPECT_EQ(second.WaitForExit(15s), std::optional<DWORD>(0));
  EXPECT_EQ(second.VisibleWindow(), nullptr);
  EXPECT_TRUE(show->Running());
}

// The preview: a host window of this program, as the display settings'
// preview pane. Wine puts another process's drawing on a window straight
// onto the X server, so the painting is read back from the screen where
// the window is, and also through the window's own DC.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WinShow, PreviewPaintsIntoTheHostWindowAndEndsWithIt) {
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = HostProc;
  hostClass.hInstance = GetModuleHandleA(nullptr);
  hostClass.lpszClassName = "QvTestPreviewHost";
  RegisterClassA(&hostClass);
  HWND host = CreateWindowExA(WS_EX_TOPMOST, "QvTestPreviewHost", "preview host", WS_POPUP | WS_VISIBLE,
                              40, 40, 152, 112, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  UpdateWindow(host);
  PumpMessages();
  ScreenSaverProcess preview("/p " + WindowNumber(host));
  // The preview picture, not the host's white, fills the window.
  auto painted = [&] {
    PumpMessages();
    const Screenshot shot = CaptureScreen(40, 40, 152, 112);
    int white = 0;
    for (int y = 0; y < shot.Height; ++y)
      for (int x = 0; x < shot.Width; ++x)
        if (shot.Pixel(x, y) == std::array<std::uint8_t, 3>{255, 255, 255}) ++white;
    return white < shot.Width * shot.Height / 20;
  };
  EXPECT_TRUE(WaitUntil(painted, 30s, 100ms));
  EXPECT_TRUE(preview.Running());
  EXPECT_EQ(preview.VisibleWindow(), nullptr) << "the preview makes no window of its own";
  DestroyWindow(host);
  EXPECT_TRUE(WaitUntil([&] { PumpMessages(); return !preview.Running(); }, 10s, 50ms))
      << "the preview ends once the host's window has gone";
}

}  // namespace
