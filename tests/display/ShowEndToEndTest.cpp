// The real program on a private X server: the show started with /s over a
// prepared home, its screen compared with frames the test computes itself,
// and driven by keys, clicks and pointer moves as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ShowFixture.h"
#include "ShowScenarios.h"
#include "X11ShowDriver.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPasswordModule = QV_TEST_PASSWORD_MODULE;

// The private screen's size.
constexpr int W = X11ShowDriver::kWidth;
constexpr int H = X11ShowDriver::kHeight;

// The scenarios of this system alone, with the X side of the driver at hand.
class X11ShowTest : public ShowTest {
 protected:
  using ShowTest::Settings;
  // With extra hive sections.
  void Settings(const std::map<std::string, std::string>& changes, const std::string& extra) {
    home.WriteSettings(PlainSettingsWith(changes), extra);
  }
  using ShowTest::StartShow;
  void StartShow(const std::map<std::string, std::optional<std::string>>& env) {
    const std::string failure = x11.StartShow(env);
    ASSERT_TRUE(failure.empty()) << failure;
  }
  std::unique_ptr<Process> StartProgram(
      const std::map<std::string, std::optional<std::string>>& env) {
    return x11.StartProgram(env);
  }
  bool Ended(std::chrono::milliseconds timeout = 10s) {
    return show->WaitForExit(timeout).has_value();
  }

  X11ShowDriver& x11 = static_cast<X11ShowDriver&>(*driver);
  ShowHome& home = x11.home;
  XDisplay* const display = x11.display.get();
  std::unique_ptr<Process>& show = x11.show;
  const XWindow& window = x11.window;
};

TEST_F(X11ShowTest, WindowCoversTheScreenAndTakesTheKeyboard) {
  const TestPicture picture{W + 40, H, 1};
  Settings({});
  home.WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  EXPECT_EQ(display->Geometry(window), (WindowGeometry{0, 0, W, H}));
  // Found by window managers and tools by its title and class.
  EXPECT_EQ(display->Title(window), "Quindle Vorlune Screen Saver");
  EXPECT_EQ(display->WindowClass(window), (std::array<std::string, 2>{"quorlune", "Quorlune"}));
  EXPECT_TRUE(WaitUntil([&] { return display->FocusWindow() != 0; }, 5s));
  Screenshot last;
  EXPECT_TRUE(WaitForFrame(ExpectedFrame(picture, Stretch::None, W, H, 0), 0, 0, last));
}

using Pattern = TestPicture::Pattern;
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFrame,
    testing::Values(
        // No stretching: black bands above and below, exact pixels.
        FirstFrameCase{"WiderAndLowerUnstretched",
                       [](int w, int h) { return TestPicture{w + 100, h - 41, 1}; }, Stretch::None,
                       0, 0},
        // Narrower than the screen: at the left edge, black beside it.
        FirstFrameCase{"NarrowerUnstretched", [](int w, int h) { return TestPicture{w / 2, h, 2}; },
                       Stretch::None, 0, 0},
        // Taller than the screen: only the middle rows.
        FirstFrameCase{"TallerUnstretched",
                       [](int w, int h) { return TestPicture{w + 30, h + 61, 3}; }, Stretch::None,
                       0, 0},
        // Any mode outside 0 to 2 is no stretching.
        FirstFrameCase{"ModeThreeIsUnstretched",
                       [](int w, int h) { return TestPicture{w + 30, h / 2, 7}; }, Stretch::None,
                       0, 0, "3"},
        FirstFrameCase{"FastStretch",
                       [](int w, int h) { return TestPicture{w, h / 2, 4, Pattern::Ramp}; },
                       Stretch::Fast, 6, 3},
        FirstFrameCase{"QualityStretch",
                       [](int w, int h) { return TestPicture{w, h / 2, 5, Pattern::Ramp}; },
                       Stretch::Quality, 6, 3},
        FirstFrameCase{"QualityShrink",
                       [](int w, int h) { return TestPicture{3 * w, 2 * h, 6, Pattern::Ramp}; },
                       Stretch::Quality, 6, 3}),
    [](const testing::TestParamInfo<FirstFrameCase>& info) { return info.param.name; });

struct CloseCase {
  const char* name;
  std::function<void(XDisplay&)> input;
};

class ClosingInput : public X11ShowTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingInput, EndsTheShow) {
  const TestPicture picture{W + 40, H, 1};
  Settings({});
  home.WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  Screenshot last;
  ASSERT_TRUE(WaitForFrame(ExpectedFrame(picture, Stretch::None, W, H, 0), 0, 0, last));
  GetParam().input(*display);
  ASSERT_TRUE(Ended()) << "the show did not end";
  EXPECT_EQ(show->ExitCode(), 0);
  EXPECT_TRUE(display->FindWindows({.Pid = show->Pid()}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingInput,
    testing::Values(CloseCase{"OtherKey", [](XDisplay& d) { d.Key("x"); }},
                    CloseCase{"Escape", [](XDisplay& d) { d.Key("Escape"); }},
                    CloseCase{"ShiftAlone", [](XDisplay& d) { d.Key("shift"); }},
                    CloseCase{"Click", [](XDisplay& d) { d.Click(1); }},
                    CloseCase{"PointerThreeByThree", [](XDisplay& d) { d.MovePointer(53, 53); }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// The pointer must move 3 pixels on both axes from the first position seen;
// a long move along one axis does not count, nor does it move the reference.
TEST_F(X11ShowTest, PointerMovingAlongOneAxisKeepsTheShow) {
  const TestPicture picture{W + 40, H, 1};
  Settings({});
  home.WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  Screenshot last;
  ASSERT_TRUE(WaitForFrame(ExpectedFrame(picture, Stretch::None, W, H, 0), 0, 0, last));
  display->MovePointer(150, 52);  // (100, 2)
  display->MovePointer(52, 100);  // (2, 50)
  EXPECT_FALSE(show->WaitForExit(1s)) << "a move along one axis ended the show";
  display->MovePointer(53, 47);  // (3, -3) from the first position
  EXPECT_TRUE(Ended());
}

struct NoPhotosCase {
  const char* name;
  bool emptyList;
  // Input on the label that ends the show.
  std::function<void(XDisplay&)> close;
};

class NoPhotos : public X11ShowTest, public testing::WithParamInterface<NoPhotosCase> {};

TEST_P(NoPhotos, ShowsTheNoPhotosText) {
  // The shipped pictures' folder is an empty one, so an empty list stays empty.
  const std::string shipped = home.Root() + "/shipped";
  fs::create_directories(shipped);
  Settings({}, "[HKEY_CURRENT_USER\\SOFTWARE\\Quindle\\Common]\r\n\"Vorlune_Path\"=\"" + shipped +
                   "/\"\r\n\r\n");
  if (GetParam().emptyList) {
    home.WriteFileList({});
  } else {
    home.WriteFileList({home.Root() + "/gone1.bmp", home.Root() + "/gone2.bmp"});
  }
  StartShow();
  // The label's colour, RGB (231, 190, 107), in the glyphs' solid parts.
  auto labelPixels = [&] {
    const Screenshot shot = display->Capture();
    int count = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (shot.Pixel(x, y) == std::array<std::uint8_t, 3>{231, 190, 107}) ++count;
    return count;
  };
  EXPECT_TRUE(WaitUntil([&] { return labelPixels() > 100; }, 20s))
      << "no text in the label's colour";
  EXPECT_TRUE(show->Running());
  GetParam().close(*display);
  EXPECT_TRUE(Ended()) << "input on the label did not end the show";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoPhotos,
    testing::Values(NoPhotosCase{"EmptyList", true, [](XDisplay& d) { d.Click(1); }},
                    NoPhotosCase{"NoFileExists", false,
                                 [](XDisplay& d) { d.MovePointer(53, 53); }}),
    [](const testing::TestParamInfo<NoPhotosCase>& info) { return info.param.name; });

// A listed file that exists but cannot be read: one error box, while the
// previous picture goes on moving; coming back to it reports nothing new.
TEST_F(X11ShowTest, UnreadableFileGivesOneErrorBoxWhileTheShowGoesOn) {
  const TestPicture picture{W + 100, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  const std::string broken = home.Root() + "/pictures/broken.bmp";
  home.WriteFileList({AddPicture("a.bmp", picture), broken});
  {
    std::ofstream out(broken, std::ios::binary);
    out << "BM this is not a picture";
  }
  StartShow();
  Screenshot last;
  ASSERT_TRUE(WaitForFrame(ExpectedFrame(picture, Stretch::None, W, H, 0), 0, 0, last));
  display->Key("n");
  auto windowsOfShow = [&] { return display->FindWindows({.Pid = show->Pid()}).size(); };
  ASSERT_TRUE(WaitUntil([&] { return windowsOfShow() == 2; }, 10s)) << "no error box";
  // The show goes on behind the box.
  const std::vector<int> seen = WatchPositions(picture, 1500ms, {}, false);
  EXPECT_GE(seen.size(), 3u) << "the show stopped behind the error box";
  EXPECT_EQ(windowsOfShow(), 2u) << "more than one error box";
  EXPECT_TRUE(show->Running());
}

// With UpdateFrequency 1 the next picture comes a minute after the first
// was prepared, not earlier.
TEST_F(X11ShowTest, PictureChangesAfterTheSetMinutes) {
  const TestPicture a{W + 50, H, 1};
  const TestPicture b{W + 50, H, 2};
  Settings({{"UpdateFrequency", "1"}, {"Speed", std::to_string(kSlowSpeed)}});
  home.WriteFileList({AddPicture("a.bmp", a), AddPicture("b.bmp", b)});
  StartShow();
  auto shownId = [&] {
    const auto column = ShownColumn(0);
    return column ? column->Id : 0;
  };
  ASSERT_TRUE(WaitUntil([&] { return shownId() == 1; }, 20s));
  const auto firstSeen = std::chrono::steady_clock::now();
  // Not test time scaled: the minute is the show's own clock.
  while (shownId() != 2 && std::chrono::steady_clock::now() - firstSeen < 90s)
    std::this_thread::sleep_for(50ms);
  const auto changedAfter = std::chrono::steady_clock::now() - firstSeen;
  EXPECT_EQ(shownId(), 2);
  EXPECT_GE(changedAfter, 59s);
  EXPECT_LE(changedAfter, 65s);
}

TEST_F(X11ShowTest, SecondInstanceEndsWithoutAWindow) {
  const TestPicture picture{W + 40, H, 1};
  Settings({});
  home.WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  auto second = StartProgram({});
  bool sawWindow = false;
  EXPECT_TRUE(WaitUntil(
      [&] {
        sawWindow = sawWindow || !display->FindWindows({.Pid = second->Pid()}).empty();
        return !second->Running();
      },
      10s));
  EXPECT_EQ(second->ExitCode(), 0);
  EXPECT_FALSE(sawWindow);
  EXPECT_TRUE(show->Running());
}

// With password protection on and a verification library that refuses, a
// key asks the library and the show goes on moving.
TEST_F(X11ShowTest, RefusedPasswordKeepsTheShowRunning) {
  const TestPicture picture{W + 100, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}},
           "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
           "\"ScreenSaveUsePassword\"=dword:00000001\r\n\r\n");
  home.WriteFileList({AddPicture("a.bmp", picture)});
  fs::create_directories(home.Root() + "/system");
  fs::copy_file(kPasswordModule, home.Root() + "/system/password.cpl");
  const std::string log = home.Root() + "/password.log";
  StartShow({{"QV_TEST_PASSWORD_LOG", log}});
  Screenshot last;
  ASSERT_TRUE(WaitForFrame(ExpectedFrame(picture, Stretch::None, W, H, 0), 0, 0, last));

  auto refusals = [&] {
    std::ifstream in(log);
    return static_cast<int>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
  };
  display->Key("x");
  ASSERT_TRUE(WaitUntil([&] { return refusals() == 1; }, 10s)) << "the library was not asked";
  EXPECT_GE(WatchPositions(picture, 1500ms).size(), 3u) << "the show did not go on";
  display->Key("x");
  EXPECT_TRUE(WaitUntil([&] { return refusals() == 2; }, 10s));
  EXPECT_TRUE(show->Running());
}

}  // namespace
}  // namespace qv::test
