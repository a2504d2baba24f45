// The show's end-to-end scenarios that are the same on every system: the
// first frame, the pan's ticks and bounces, and the keys D, C, N and S. The
// scenarios (ShowScenarios.cpp) are compiled into the Linux test program
// and into the Windows one; each system gives the driver that starts the
// show and talks to it (X11ShowDriver on a private X server, WinShowDriver
// under Wine).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShowPictures.h"
#include "support/Screenshot.h"

namespace qv::test {

// What a scenario asks of the system the show runs on.
class ShowDriver {
 public:
  virtual ~ShowDriver() = default;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // Whether the whole screen is read back well within a tick; where it is
  // not (under Wine), the pan is watched on the middle row alone.
  virtual bool ReadsWholeFramesQuickly() const = 0;
  // Why the show cannot run here (a tool the driver needs is missing), or
  // "" when it can: the scenarios are then skipped.
  virtual std::string Unavailable() const { return ""; }

  // The show's settings (every value given) and its photo list, where the
  // program reads them on this system.
  virtual void WriteSettings(const std::map<std::string, std::string>& values) = 0;
  virtual void WriteFileList(const std::vector<std::string>& paths) = 0;
  // Writes picture as a BMP file of that name in a folder of the test's;
  // returns its path.
  virtual std::string AddPicture(const std::string& name, const TestPicture& picture) = 0;
  // A value of the show's settings as stored now ("" when there is none).
  virtual std::string StoredValue(const std::string& name) = 0;

  // Starts the show (/s) and waits for its window: "" once it shows, else
  // what went wrong.
  virtual std::string StartShow() = 0;
  virtual bool ShowRunning() = 0;
  // A letter key ('d', 'n'...) pressed and released.
  virtual void PressLetter(char letter) = 0;
  virtual Screenshot Capture(int x, int y, int width, int height) = 0;
};

// The driver of the system this program tests (each system's own file).
std::unique_ptr<ShowDriver> MakeShowDriver();

// The settings of a plain show: no information label, list order, never a
// change by time, no stretching, the slowest speed.
extern const std::map<std::string, std::string> kPlainSettings;
constexpr int kSlowestSpeed = 1;  // one tick a second
constexpr int kSlowSpeed = 801;   // a tick every 200 ms

class ShowTest : public testing::Test {
 protected:
  ShowTest();
  void SetUp() override;

  // The plain settings with changes, written.
  void Settings(const std::map<std::string, std::string>& changes);
  std::map<std::string, std::string> PlainSettingsWith(
      const std::map<std::string, std::string>& changes) const;
  std::string AddPicture(const std::string& name, const TestPicture& picture);
  void WriteFileList(const std::vector<std::string>& paths);
  void StartShow();

  // Polls the screen until it shows expected within tolerance; the last
  // shot goes into last.
  bool WaitForFrame(const Screenshot& expected, int tolerance, int margin, Screenshot& last,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The pan position and picture id the screen shows, read on row `row`
  // (-1 = the middle one).
  std::optional<CodedColumn> ShownColumn(int row = -1);
  // Distinct pan positions seen over a span, in order. Every shot must be a
  // whole frame of `picture` (or its middle row, see ReadsWholeFramesQuickly):
  // one piece, never half old and half new. With wholeFrame false (a box
  // covers the middle of the screen) only the top row is read.
  std::vector<int> WatchPositions(const TestPicture& picture, std::chrono::milliseconds span,
                                  const std::function<void(int)>& onPosition = {},
                                  bool wholeFrame = true);

  std::unique_ptr<ShowDriver> driver;
  // The screen's size.
  const int W, H;
};

struct FirstFrameCase {
  const char* name;
  TestPicture (*picture)(int screenW, int screenH);
  Stretch mode;
  int tolerance;  // resampled frames are compared with the ideal ramp
  int margin;
  const char* stored = nullptr;  // StretchMode as stored, when not the mode itself
};

// Instantiated with each system's cases.
class FirstFrame : public ShowTest, public testing::WithParamInterface<FirstFrameCase> {};

}  // namespace qv::test
