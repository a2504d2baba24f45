// quorlune.scr under Wine, as Windows' screen-saver host starts it: the show
// (/s) over the whole screen, its keys, the single instance, and the
// preview (/p) in a host window of this program. The settings go into
// Wine's registry with the system's reg tool, the photo list into the local
// application-data folder; the pictures and the expected frames are the
// ones the Linux show tests use.
#include <gtest/gtest.h>

#include "ScreenCapture.h"
#include "ScreenSaverProcess.h"
#include "WinTestSupport.h"

#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "ShowPictures.h"

namespace {

using namespace std::chrono_literals;
using qv::test::CodedColumn;
using qv::test::DecodeColumn;
using qv::test::ExpectedFrame;
using qv::test::MaxDifference;
using qv::test::Screenshot;
using qv::test::Stretch;
using qv::test::TestPicture;
using qv::wintest::CaptureScreen;
using qv::wintest::PressKey;
using qv::wintest::PumpMessages;
using qv::wintest::ScreenSaverProcess;
using qv::wintest::WaitUntil;
using qv::wintest::WindowNumber;

constexpr const char* kSettingsKey = "HKCU\\Software\\Quindle\\Vorlune Screen Saver";
constexpr int kSlowestSpeed = 1;  // one tick a second
constexpr int kSlowSpeed = 801;   // a tick every 200 ms
const std::map<std::string, std::string> kPlainSettings = {{"ShowQuindleInfo", "False"},
                                                           {"DisplayInSequence", "True"},
                                                           {"UpdateFrequency", "0"},
                                                           {"StretchMode", "0"},
                                                           {"Speed", "1"}};

std::string LocalAppDataFolder() {
  char path[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, path, CSIDL_LOCAL_APPDATA, TRUE);
  return path;
}

class WinShow : public testing::Test {
 protected:
  void SetUp() override {
    W = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    H = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Where the pointer is when the window appears.
    SetCursorPos(W / 2, H / 2);
    listFile = LocalAppDataFolder() + "\\Quindle\\Vorlune Screen Saver\\FileList.txt";
  }

  void TearDown() override {
    show.reset();
    qv::wintest::RunCommand(std::string("reg delete \"") + kSettingsKey + "\" /f");
    std::error_code ignored;
    std::filesystem::remove(listFile, ignored);
  }

  void Settings(const std::map<std::string, std::string>& changes) {
    std::map<std::string, std::string> values = kPlainSettings;
    for (auto& [name, value] : changes) values[name] = value;
    for (auto& [name, value] : values) {
      const auto result = qv::wintest::RunCommand(std::string("reg add \"") + kSettingsKey +
                                                  "\" /v " + name + " /t REG_SZ /d " + value +
                                                  " /f");
      ASSERT_EQ(result.ExitCode, 0) << result.Output;
    }
  }

  // A value of the show's key as the system's reg tool reads it.
  std::string StoredValue(const std::string& name) {
    const auto result = qv::wintest::RunCommand(std::string("reg query \"") + kSettingsKey +
                                                "\" /v " + name);
    const auto at = result.Output.find("REG_SZ");
    if (at == std::string::npos) return "";
    std::string value = result.Output.substr(at + 6);
    value.erase(0, value.find_first_not_of(" \t"));
    return value.substr(0, value.find_first_of("\r\n"));
  }

  std::string AddPicture(const std::string& name, const TestPicture& picture) {
    const std::string path = folder.Path() + name;
    picture.WriteBmp(path);
    return path;
  }

  void WriteFileList(const std::vector<std::string>& paths) {
    std::filesystem::create_directories(std::filesystem::path(listFile).parent_path());
    std::ofstream out(listFile, std::ios::binary | std::ios::trunc);
    for (const auto& path : paths) out << path << "\r\n";
  }

  // Starts quorlune.scr /s and waits for its window.
  void StartShow() {
    show = std::make_unique<ScreenSaverProcess>("/s");
    ASSERT_TRUE(WaitUntil([&] { return (window = show->VisibleWindow()) != nullptr; }, 60s))
        << "no window";
  }

  bool WaitForFrame(const Screenshot& expected, int tolerance, int margin, Screenshot& last,
                    std::chrono::milliseconds timeout = 20s) {
    return WaitUntil(
        [&] {
          last = CaptureScreen(0, 0, W, H);
          return MaxDifference(last, expected, margin) <= tolerance;
        },
        timeout);
  }

  // The pan position and picture id the middle row shows.
  std::optional<CodedColumn> ShownColumn() {
    return DecodeColumn(CaptureScreen(0, H / 2, 1, 1).Pixel(0, 0));
  }

  // Distinct pan positions seen over a span, in order; each row read must
  // be the expected frame's row at that position.
  std::vector<int> WatchPositions(const TestPicture& picture, std::chrono::milliseconds span,
                                  const std::function<void(int)>& onPosition = {}) {
    std::vector<int> seen;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      const Screenshot row = CaptureScreen(0, H / 2, W, 1);
      const auto column = DecodeColumn(row.Pixel(0, 0));
      if (column && (seen.empty() || seen.back() != column->X)) {
        const Screenshot frame = ExpectedFrame(picture, Stretch::None, W, H, column->X);
        Screenshot expectedRow;
        expectedRow.Width = W;
        expectedRow.Height = 1;
        expectedRow.Pixels.assign(frame.Pixels.begin() + static_cast<std::ptrdiff_t>(H / 2) * W * 3,
                                  frame.Pixels.begin() + static_cast<std::ptrdiff_t>(H / 2 + 1) * W * 3);
        EXPECT_EQ(MaxDifference(row, expectedRow), 0) << "torn or wrong row at position " << column->X;
        seen.push_back(column->X);
        if (onPosition) onPosition(column->X);
      }
      std::this_thread::sleep_for(10ms);
    }
    return seen;
  }

  int W = 0, H = 0;
  qv::wintest::TScratchFolder folder;
  std::string listFile;
  std::unique_ptr<ScreenSaverProcess> show;
  HWND window = nullptr;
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

struct FirstFrameCase {
  const char* name;
  int extraWidth, height;  // relative to the screen: height 0 = the screen's
  Stretch mode;
  TestPicture::Pattern pattern;
  int tolerance;  // resampled frames are compared with the ideal ramp
  int margin;
};

class WinFirstFrame : public WinShow, public testing::WithParamInterface<FirstFrameCase> {};

TEST_P(WinFirstFrame, EqualsThePreparedPictureAsOnLinux) {
  const FirstFrameCase& c = GetParam();
  const TestPicture picture{W + c.extraWidth, c.height > 0 ? c.height : H / 2, 2, c.pattern};
  Settings({{"StretchMode", std::to_string(static_cast<int>(c.mode))},
            {"Speed", std::to_string(kSlowestSpeed)}});
  WriteFileList({AddPicture("first.bmp", picture)});
  StartShow();
  const Screenshot expected = ExpectedFrame(picture, c.mode, W, H, 0);
  Screenshot last;
  EXPECT_TRUE(WaitForFrame(expected, c.tolerance, c.margin, last))
      << "largest difference " << MaxDifference(last, expected, c.margin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinFirstFrame,
    testing::Values(
        // Unstretched and lower than the screen: black bands, exact pixels.
        FirstFrameCase{"WiderAndLowerUnstretched", 100, 301, Stretch::None,
                       TestPicture::Pattern::Coded, 0, 0},
        FirstFrameCase{"QualityStretch", 0, 0, Stretch::Quality, TestPicture::Pattern::Ramp, 6, 3}),
    [](const testing::TestParamInfo<FirstFrameCase>& info) { return info.param.name; });

// At a slow speed every tick moves the frame one pixel; a picture three
// pixels wider than the screen turns back at both ends.
TEST_F(WinShow, MovesOnePixelPerTickAndBounces) {
  const TestPicture picture{W + 3, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  const std::vector<int> seen = WatchPositions(picture, 3s);
  std::vector<int> bounce;
  while (bounce.size() < seen.size()) bounce.insert(bounce.end(), {0, 1, 2, 3, 2, 1});
  bounce.resize(seen.size());
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen, bounce);
}

TEST_F(WinShow, KeyDReversesAfterTheNextFrame) {
  const TestPicture picture{W + 100, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  bool pressed = false;
  const std::vector<int> seen = WatchPositions(picture, 3s, [&](int position) {
    if (!pressed && position == 3) {
      PressKey('D');
      pressed = true;
    }
  });
  ASSERT_TRUE(pressed) << testing::PrintToString(seen);
  std::vector<int> expected = {0, 1, 2, 3, 4, 3, 2, 1, 0};
  while (expected.size() < seen.size()) expected.push_back(expected.back() + 1);
  expected.resize(seen.size());
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen, expected);
}

TEST_F(WinShow, KeysCNAndSChangeThePictureAndSStoresTheStretchMode) {
  const TestPicture a{W + 50, H / 2, 1};
  const TestPicture b{W + 60, H / 2, 2};
  Settings({{"Speed", std::to_string(kSlowestSpeed)}});
  WriteFileList({AddPicture("a.bmp", a), AddPicture("b.bmp", b)});
  StartShow();
  auto showsPicture = [&](int id) {
    return WaitUntil(
        [&] {
          const auto column = ShownColumn();
          return column && column->Id == id;
        },
        10s);
  };
  ASSERT_TRUE(showsPicture(1));
  PressKey('N');
  EXPECT_TRUE(showsPicture(2)) << "N: the entry after the current one";
  PressKey('C');
  EXPECT_TRUE(showsPicture(1)) << "C: another picture, here in list order";
  // S: stretching on, stored in the registry at once, and the next picture
  // stretched to the full height (no black band at the top any more).
  PressKey('S');
  EXPECT_TRUE(WaitUntil([&] { return StoredValue("StretchMode") == "1"; }, 10s, 200ms));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return CaptureScreen(W / 2, 2, 1, 1).Pixel(0, 0) != std::array<std::uint8_t, 3>{0, 0, 0};
      },
      10s));
  EXPECT_TRUE(show->Running());
}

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
