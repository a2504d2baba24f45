// The show's scenarios of every system, over the system's ShowDriver.
#include "ShowScenarios.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "support/Poll.h"

namespace qv::test {

// The five settings every scenario writes; PlainSettingsWith starts from this map, so a test names
// only the settings it changes.
const std::map<std::string, std::string> kPlainSettings = {{"ShowQuindleInfo", "False"},
                                                           {"DisplayInSequence", "True"},
                                                           {"UpdateFrequency", "0"},
                                                           {"StretchMode", "0"},
                                                           {"Speed", "1"}};

// W and H are read through driver in the initializer list. That works because driver is declared
// before them in the class; reordering those declarations would read through an empty pointer.
ShowTest::ShowTest()
    : driver(MakeShowDriver()), W(driver->ScreenWidth()), H(driver->ScreenHeight()) {}

void ShowTest::SetUp() {
  // A driver that reports a reason skips the test from SetUp, before the body runs, and the reason
  // becomes the skip message.
  if (const std::string reason = driver->Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
}

std::map<std::string, std::string> ShowTest::PlainSettingsWith(
    const std::map<std::string, std::string>& changes) const {
  // Changes override the plain values, and any key not among them is added: {{"Speed", "801"}}
  // gives the five plain settings with Speed 801.
  std::map<std::string, std::string> values = kPlainSettings;
  for (const auto& [name, value] : changes) values[name] = value;
  return values;
}

void ShowTest::Settings(const std::map<std::string, std::string>& changes) {
  // Each call writes the full merged map, so changes from an earlier call are lost unless they are
  // repeated.
  driver->WriteSettings(PlainSettingsWith(changes));
}

std::string ShowTest::AddPicture(const std::string& name, const TestPicture& picture) {
  return driver->AddPicture(name, picture);
}

void ShowTest::WriteFileList(const std::vector<std::string>& paths) {
  driver->WriteFileList(paths);
}

void ShowTest::StartShow() {
  const std::string failure = driver->StartShow();
  // The driver returns an empty string once the window shows; anything else is its account of what
  // went wrong, printed with the failure.
  ASSERT_TRUE(failure.empty()) << failure;
}

bool ShowTest::WaitForFrame(const Screenshot& expected, int tolerance, int margin,
                            Screenshot& last, std::chrono::milliseconds timeout) {
  // Polls every 20 ms until the shot matches or the timeout passes. last is overwritten on each
  // poll, so after a timeout it holds the final shot for the caller's message.
  return WaitUntil(
      [&] {
        last = driver->Capture(0, 0, W, H);
        return MaxDifference(last, expected, margin) <= tolerance;
      },
      timeout, 20ms);
}

std::optional<CodedColumn> ShowTest::ShownColumn(int row) {
  // A negative row means the middle one: with H = 200, ShownColumn() reads the single pixel at (0,
  // 100), and DecodeColumn gives nothing when that pixel carries no code.
  return DecodeColumn(driver->Capture(0, row < 0 ? H / 2 : row, 1, 1).Pixel(0, 0));
}

namespace {

// Rows [top, top + count) of a shot.
Screenshot Rows(const Screenshot& shot, int top, int count) {
  // Pixels take three bytes and rows are packed without padding. With Width 320 a row is 960
  // bytes, so top 100 and count 1 copy bytes 96000 to 96960. top + count must not pass
  // shot.Height.
  const auto rowBytes = static_cast<std::ptrdiff_t>(shot.Width) * 3;
  Screenshot rows{shot.Width, count, {}};
  rows.Pixels.assign(shot.Pixels.begin() + top * rowBytes,
                     shot.Pixels.begin() + (top + count) * rowBytes);
  return rows;
}

}  // namespace

std::vector<int> ShowTest::WatchPositions(const TestPicture& picture,
                                          std::chrono::milliseconds span,
                                          const std::function<void(int)>& onPosition,
                                          bool wholeFrame) {
  const bool allRows = driver->ReadsWholeFramesQuickly();
  // The rows read: those compared, or the top one alone.
  const int top = !wholeFrame ? 0 : allRows ? 0 : H / 2;
  // There are three cases. A whole frame read quickly gives top 0, count H. A whole frame read
  // slowly gives row H/2 alone. wholeFrame false gives row 0 alone.
  const int count = wholeFrame && allRows ? H : 1;
  // columnRow is counted within the captured rows, so the middle row is H/2 of a whole shot but 0
  // of a one-row shot taken at H/2.
  const int columnRow = wholeFrame ? H / 2 - top : 0;
  std::vector<int> seen;
  // The watch runs for span times TimeoutScale(), counted on the steady clock.
  const auto end = std::chrono::steady_clock::now() + span * TimeoutScale();
  while (std::chrono::steady_clock::now() < end) {
    const Screenshot shot = driver->Capture(0, top, W, count);
    const auto column = DecodeColumn(shot.Pixel(0, columnRow));
    // Shots whose pixel carries no code are skipped, and a position equal to the last one recorded
    // is not added again. A position seen earlier and again after others is added, which the
    // bounce checks need.
    if (column && (seen.empty() || seen.back() != column->X)) {
      if (wholeFrame) {
        // The ideal frame is built for the whole screen at the decoded position, then cut to the
        // same rows as the shot, and compared with no tolerance.
        const Screenshot expected =
            Rows(ExpectedFrame(picture, Stretch::None, W, H, column->X), top, count);
        EXPECT_EQ(MaxDifference(shot, expected), 0)
            << "torn or wrong frame at position " << column->X;
      }
      seen.push_back(column->X);
      // The position is already in seen when the callback runs, so a key pressed there takes
      // effect after that position.
      if (onPosition) onPosition(column->X);
    }
    // At kSlowSpeed's 200 ms ticks, this reads each position many times; only the first reading of
    // a position is checked against the frame.
    std::this_thread::sleep_for(10ms);
  }
  return seen;
}

namespace {

TEST_P(FirstFrame, EqualsThePreparedPicture) {
  const FirstFrameCase& c = GetParam();
  const TestPicture picture = c.picture(W, H);
  // When stored is set, it is written as StretchMode verbatim, while mode still decides the
  // expected frame.
  Settings({{"StretchMode", c.stored ? c.stored : std::to_string(static_cast<int>(c.mode))},
            {"Speed", std::to_string(kSlowestSpeed)}});
  WriteFileList({AddPicture("first.bmp", picture)});
  StartShow();
  const Screenshot expected = ExpectedFrame(picture, c.mode, W, H, 0);
  Screenshot last;
  EXPECT_TRUE(WaitForFrame(expected, c.tolerance, c.margin, last))
      << "largest difference " << MaxDifference(last, expected, c.margin);
}

// At a slow speed every tick moves the frame one pixel; a picture three
// pixels wider than the screen turns back at both ends.
TEST_F(ShowTest, MovesOnePixelPerTickAndBounces) {
  // Three extra pixels give pan positions 0 to 3, with the turns at 0 and 3.
  const TestPicture picture{W + 3, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int> seen = WatchPositions(picture, 3s);
  // Elapsed time is measured around the whole watch, so the bound below follows the real span: 3.1
  // s allows at most 15 + 2 = 17 positions.
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // 0 1 2 3 2 1, over and over; each end shown once per cycle.
  std::vector<int> bounce;
  while (bounce.size() < seen.size()) bounce.insert(bounce.end(), {0, 1, 2, 3, 2, 1});
  // The repeating pattern is trimmed to the number of positions seen, so a watch ending mid-cycle
  // still compares equal. At least six positions means one whole cycle was seen.
  bounce.resize(seen.size());
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen, bounce);
  // Ticks come no faster than the speed allows (200 ms apart).
  EXPECT_LE(seen.size(), static_cast<std::size_t>(elapsed / 200ms) + 2);
}

TEST_F(ShowTest, KeyDReversesAfterTheNextFrame) {
  // A hundred extra pixels give the pan room far beyond the positions expected, so the only turn
  // before 0 is the one the key causes.
  const TestPicture picture{W + 100, H, 1};
  Settings({{"Speed", std::to_string(kSlowSpeed)}});
  WriteFileList({AddPicture("a.bmp", picture)});
  StartShow();
  bool pressed = false;
  const std::vector<int> seen = WatchPositions(picture, 3s, [&](int position) {
    // The key is pressed once, the first time position 3 is seen; pressed stops a second press
    // when the pan passes 3 again.
    if (!pressed && position == 3) {
      driver->PressLetter('d');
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
  // Both pictures are half the screen's height, so without stretching a black band remains; ids 1
  // and 2 are what the coded column reports.
  const TestPicture a{W + 50, H / 2, 1};
  const TestPicture b{W + 60, H / 2, 2};
  Settings({{"Speed", std::to_string(kSlowestSpeed)}});
  WriteFileList({AddPicture("a.bmp", a), AddPicture("b.bmp", b)});
  StartShow();
  // Polls the middle row's coded column for up to 10 s until its picture id equals id.
  auto showsPicture = [&](int id) {
    return WaitUntil(
        [&] {
          const auto column = ShownColumn();
          return column && column->Id == id;
        },
        10s);
  };
  ASSERT_TRUE(showsPicture(1));
  driver->PressLetter('n');
  EXPECT_TRUE(showsPicture(2)) << "N: the entry after the current one";
  driver->PressLetter('c');
  EXPECT_TRUE(showsPicture(1)) << "C: another picture, here in list order";

  // S: stretching on, stored at once, and the next picture stretched to the
  // full height (no black band at the top any more). (Reading the stored
  // value may start a program: the system's reg tool.)
  driver->PressLetter('s');
  // This is polled every 200 ms, slower than the screen polls, since each read may start a
  // program.
  EXPECT_TRUE(WaitUntil([&] { return driver->StoredValue("StretchMode") == "1"; }, 10s, 200ms));
  EXPECT_TRUE(WaitUntil(
      [&] {
        // A pixel near the top centre that is no longer black means the stretched picture now
        // covers the band.
        return driver->Capture(W / 2, 2, 1, 1).Pixel(0, 0) != std::array<std::uint8_t, 3>{0, 0, 0};
      },
      10s));
  // After the three keys, the show's process must still be running.
  EXPECT_TRUE(driver->ShowRunning());
}

}  // namespace
}  // namespace qv::test
