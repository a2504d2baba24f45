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
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";
constexpr const char* kPasswordModule = QV_TEST_PASSWORD_MODULE;
constexpr int kSlowestSpeed = 1;  // one tick a second
constexpr int kSlowSpeed = 801;   // a tick every 200 ms
// The settings of a plain show: no information label, list order, never a
// change by time.
const std::map<std::string, std::string> kPlainSettings = {{"ShowQuindleInfo", "False"},
                                                           {"DisplayInSequence", "True"},
                                                           {"UpdateFrequency", "0"},
                                                           {"StretchMode", "0"},
                                                           {"Speed", "1"}};

// The private screen's size.
constexpr int W = 320;
constexpr int H = 200;

class ShowTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<XServer>(W, H);
    display = std::make_unique<XDisplay>(server->DisplayName());
    // Where the pointer is when the window appears: the window appearing
    // under it gives the first position the show sees.
    display->MovePointer(50, 50);
  }

  void TearDown() override {
    show.reset();
    display.reset();
    server.reset();
  }

  std::string AddPicture(const std::string& name, const TestPicture& picture) {
    const std::string path = home.Root() + "/pictures/" + name;
    fs::create_directories(home.Root() + "/pictures");
    picture.WriteBmp(path);
    return path;
  }

  void Settings(std::map<std::string, std::string> changes, const std::string& extra = "") {
    std::map<std::string, std::string> values = kPlainSettings;
    for (auto& [name, value] : changes) values[name] = value;
    home.WriteSettings(values, extra);
  }

  // Starts quorlune /s and waits for its window.
  void StartShow(std::map<std::string, std::optional<std::string>> env = {}) {
    show = StartShowWithWindow(
        *display, [&] { return StartProgram(env); }, window, 60s);
    ASSERT_NE(window, 0u) << "no window; output:\n" << show->Output();
  }

  std::unique_ptr<Process> StartProgram(std::map<std::string, std::optional<std::string>> env) {
    auto all = home.Environment();
    all["DISPLAY"] = server->DisplayName();
    all["QV_SYSTEM_FOLDER"] = home.Root() + "/system";
    for (auto& [name, value] : env) all[name] = value;
    return std::make_unique<Process>(kProgram, std::vector<std::string>{"/s"}, all);
  }

  // Polls the screen until it shows expected within tolerance; the last
  // shot goes into last.
  bool WaitForFrame(const Screenshot& expected, int tolerance, int margin, Screenshot& last,
                    std::chrono::milliseconds timeout = 20s) {
    return WaitUntil(
        [&] {
          last = display->Capture();
          return MaxDifference(last, expected, margin) <= tolerance;
        },
        timeout, 20ms);
  }

  // The pan position and picture id the screen shows, read on row `row`.
  std::optional<CodedColumn> ShownColumn(const Screenshot& shot, int row = H / 2) {
    return DecodeColumn(shot.Pixel(0, row));
  }

  // Distinct pan positions seen over a span, in order. Every shot must be a
  // whole frame of `picture`: one piece, never half old and half new.
  // With wholeFrame false (a box covers the middle of the screen) only the
  // top row is read.
  std::vector<int> WatchPositions(const TestPicture& picture, std::chrono::milliseconds span,
                                  const std::function<void(int)>& onPosition = {},
                                  bool wholeFrame = true) {
    std::vector<int> seen;
    const auto end = std::chrono::steady_clock::now() + span * TimeoutScale();
    while (std::chrono::steady_clock::now() < end) {
      const Screenshot shot = display->Capture();
      const auto column = ShownColumn(shot, wholeFrame ? H / 2 : 0);
      if (column && (seen.empty() || seen.back() != column->X)) {
        if (wholeFrame) {
          EXPECT_EQ(MaxDifference(shot, ExpectedFrame(picture, Stretch::None, W, H, column->X)), 0)
              << "torn or wrong frame at position " << column->X;
        }
        seen.push_back(column->X);
        if (onPosition) onPosition(column->X);
      }
      std::this_thread::sleep_for(10ms);
    }
    return seen;
  }

  bool Ended(std::chrono::milliseconds timeout = 10s) {
    return show->WaitForExit(timeout).has_value();
  }

  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
  std::unique_ptr<Process> show;
  XWindow window = 0;
};

TEST_F(ShowTest, WindowCoversTheScreenAndTakesTheKeyboard) {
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

struct FirstFrameCase {
  const char* name;
  TestPicture picture;
  Stretch mode;
  int tolerance;  // resampled frames are compared with the ideal ramp
  int margin;
  const char* stored = nullptr;  // StretchMode as stored, when not the mode itself
};

class FirstFrame : public ShowTest, public testing::WithParamInterface<FirstFrameCase> {};

TEST_P(FirstFrame, EqualsThePreparedPicture) {
  const FirstFrameCase& c = GetParam();
  Settings({{"StretchMode", c.stored ? c.stored : std::to_string(static_cast<int>(c.mode))},
            {"Speed", std::to_string(kSlowestSpeed)}});
  home.WriteFileList({AddPicture("first.bmp", c.picture)});
  StartShow();
  const Screenshot expected = ExpectedFrame(c.picture, c.mode, W, H, 0);
  Screenshot last;
  EXPECT_TRUE(WaitForFrame(expected, c.tolerance, c.margin, last))
      << "largest difference " << MaxDifference(last, expected, c.margin);
}

using Pattern = TestPicture::Pattern;
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFrame,
    testing::Values(
        // No stretching: black bands above and below, exact pixels.
        FirstFrameCase{"WiderAndLowerUnstretched", {W + 100, H - 41, 1}, Stretch::None, 0, 0},
        // Narrower than the screen: at the left edge, black beside it.
        FirstFrameCase{"NarrowerUnstretched", {W / 2, H, 2}, Stretch::None, 0, 0},
        // Taller than the screen: only the middle rows.
        FirstFrameCase{"TallerUnstretched", {W + 30, H + 61, 3}, Stretch::None, 0, 0},
        // Any mode outside 0 to 2 is no stretching.
        FirstFrameCase{"ModeThreeIsUnstretched", {W + 30, H / 2, 7}, Stretch::None, 0, 0, "3"},
        FirstFrameCase{"FastStretch", {W, H / 2, 4, Pattern::Ramp}, Stretch::Fast, 6, 3},
        FirstFrameCase{"QualityStretch", {W, H / 2, 5, Pattern::Ramp}, Stretch::Quality, 6, 3},
        FirstFrameCase{"QualityShrink", {3 * W, 2 * H, 6, Pattern::Ramp}, Stretch::Quality, 6, 3}),
    [](const testing::TestParamInfo<FirstFrameCase>& info) { return info.param.name; });

// At a slow speed every tick moves the frame one pixel; a picture three
// pixels wider than the screen turns back at both ends.
TEST_F(ShowTest, MovesOnePixelPerTickAndBounces) {
  const TestPicture picture{W + 3, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  home.WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int> seen = WatchPositions(picture, 3s);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // 0 1 2 3 2 1, over and over; each end shown once per cycle.
  std::vector<int> bounce;
  while (bounce.size() < seen.size()) bounce.insert(bounce.end(), {0, 1, 2, 3, 2, 1});
  bounce.resize(seen.size());
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen, bounce);
  // Ticks come no faster than the speed allows (200 ms apart).
  EXPECT_LE(seen.size(), static_cast<std::size_t>(elapsed / 200ms) + 2);
}

TEST_F(ShowTest, KeyDReversesAfterTheNextFrame) {
  const TestPicture picture{W + 100, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  home.WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  int lastBeforeKey = -1;
  bool pressed = false;
  const std::vector<int> seen = WatchPositions(picture, 3s, [&](int position) {
    if (!pressed && position == 3) {
      lastBeforeKey = position;
      display->Key("d");
      pressed = true;
    }
  });
  ASSERT_TRUE(pressed) << testing::PrintToString(seen);
  // 0 1 2 3, then one more step the old way (4), then back: 3 2 1 0, and
  // from 0 the pan turns again.
  std::vector<int> expected = {0, 1, 2, 3, 4, 3, 2, 1, 0};
  while (expected.size() < seen.size()) expected.push_back(expected.back() + 1);
  expected.resize(seen.size());
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen, expected);
}

TEST_F(ShowTest, KeysCNAndSChangeThePicture) {
  const TestPicture a{W + 50, H / 2, 1};
  const TestPicture b{W + 60, H / 2, 2};
  Settings({{"Speed", std::to_string(kSlowestSpeed)}});
  home.WriteFileList({AddPicture("a.bmp", a), AddPicture("b.bmp", b)});
  StartShow();
  auto showsPicture = [&](int id) {
    return WaitUntil(
        [&] {
          const auto column = ShownColumn(display->Capture());
          return column && column->Id == id;
        },
        10s);
  };
  ASSERT_TRUE(showsPicture(1));
  display->Key("n");
  EXPECT_TRUE(showsPicture(2)) << "N: the entry after the current one";
  display->Key("c");
  EXPECT_TRUE(showsPicture(1)) << "C: another picture, here in list order";

  // S: stretching on, stored at once, and the next picture stretched to the
  // full height (no black band at the top any more).
  display->Key("s");
  EXPECT_TRUE(WaitUntil([&] { return home.SettingsValue("StretchMode") == "1"; }, 10s));
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto top = display->Capture().Pixel(W / 2, 2);
        return top != std::array<std::uint8_t, 3>{0, 0, 0};
      },
      10s));
  EXPECT_TRUE(show->Running());
}

struct CloseCase {
  const char* name;
  std::function<void(XDisplay&)> input;
};

class ClosingInput : public ShowTest, public testing::WithParamInterface<CloseCase> {};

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
TEST_F(ShowTest, PointerMovingAlongOneAxisKeepsTheShow) {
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

class NoPhotos : public ShowTest, public testing::WithParamInterface<NoPhotosCase> {};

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
TEST_F(ShowTest, UnreadableFileGivesOneErrorBoxWhileTheShowGoesOn) {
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
TEST_F(ShowTest, PictureChangesAfterTheSetMinutes) {
  const TestPicture a{W + 50, H, 1};
  const TestPicture b{W + 50, H, 2};
  Settings({{"UpdateFrequency", "1"}, {"Speed", std::to_string(kSlowSpeed)}});
  home.WriteFileList({AddPicture("a.bmp", a), AddPicture("b.bmp", b)});
  StartShow();
  auto shownId = [&] {
    const auto column = ShownColumn(display->Capture(), 0);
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

TEST_F(ShowTest, SecondInstanceEndsWithoutAWindow) {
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
TEST_F(ShowTest, RefusedPasswordKeepsTheShowRunning) {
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
