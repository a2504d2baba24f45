// The real program as a native Wayland client on a headless sway of the
// test's own: the scenarios every system shares (first frames, the pan,
// the keys D, C, N and S), then what is Wayland's alone: one surface per
// output showing its own columns of one panorama at the output's full
// resolution, the input and signals that end the show, the ways it is
// shown (the overlay layer, the background layer of --root, toplevels where
// there is no layer shell, X11 through Xwayland), an output unplugged while
// it runs, and the show started and ended by swayidle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

#include "HostDaemons.h"
#include "WaylandShowDriver.h"
#include "support/Poll.h"

namespace qv::test {
namespace {

using Pattern = TestPicture::Pattern;

// The scenarios' first frames: unstretched (black bands), and the photo
// fitted to the output's height, larger and smaller.
INSTANTIATE_TEST_SUITE_P(
    Wayland, FirstFrame,
    testing::Values(FirstFrameCase{"WiderAndLowerUnstretched",
                                   [](int w, int h) { return TestPicture{w + 100, h - 41, 1}; },
                                   Stretch::None, 0, 0},
                    FirstFrameCase{"FastStretch",
                                   [](int w, int h) { return TestPicture{w, h / 2, 4, Pattern::Ramp}; },
                                   Stretch::Fast, 6, 3},
                    FirstFrameCase{"QualityShrink",
                                   [](int w, int h) {
                                     return TestPicture{3 * w, 2 * h, 6, Pattern::Ramp};
                                   },
                                   Stretch::Quality, 6, 3}),
    [](const testing::TestParamInfo<FirstFrameCase>& info) { return info.param.name; });

const std::map<std::string, std::string> kSettings = {{"ShowQuindleInfo", "False"},
                                                      {"DisplayInSequence", "True"},
                                                      {"UpdateFrequency", "0"},
                                                      {"StretchMode", "1"},
                                                      {"Speed", "1"}};

// The desktop in pixels: the outputs' logical layout times the largest scale.
struct Desktop {
  int Width = 0, Height = 0, Scale = 1;
};

Desktop DesktopOf(const std::vector<SwayOutput>& outputs) {
  Desktop d;
  for (const SwayOutput& o : outputs) d.Scale = std::max(d.Scale, o.Scale);
  for (const SwayOutput& o : outputs) {
    d.Width = std::max(d.Width, (o.X + o.Width / o.Scale) * d.Scale);
    d.Height = std::max(d.Height, (o.Y + o.Height / o.Scale) * d.Scale);
  }
  return d;
}

// An output's frame of a coded photo as high as the desktop, unstretched:
// the desktop's frame with the pan at `position`, from the output's place
// (left, top) in the desktop's pixels.
struct OutputFrame {
  int Position = -1;
  long Wrong = 0;
  std::string Where;
};

OutputFrame ReadOutputFrame(const Screenshot& shot, const TestPicture& picture, int left, int top) {
  OutputFrame frame;
  const auto column = DecodeColumn(shot.Pixel(0, shot.Height / 2));
  if (!column || column->Id != picture.Id) {
    frame.Wrong = -1;
    frame.Where = "no photo at the output's left edge";
    return frame;
  }
  frame.Position = column->X - left;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) {
      const int source = frame.Position + left + x;
      const auto expected = source < picture.Width ? picture.Pixel(source, top + y)
                                                   : std::array<std::uint8_t, 3>{0, 0, 0};
      if (shot.Pixel(x, y) != expected && frame.Wrong++ == 0)
        frame.Where = "first at " + std::to_string(x) + ", " + std::to_string(y);
    }
  return frame;
}

// Polls an output until it shows a whole frame; the last reading.
OutputFrame WaitForOutputFrame(const SwaySession& session, const std::string& output,
                               const TestPicture& picture, int left, int top) {
  OutputFrame frame;
  WaitUntil(
      [&] {
        const auto shot = session.Shoot(output);
        if (!shot) return false;
        frame = ReadOutputFrame(*shot, picture, left, top);
        return frame.Wrong == 0;
      },
      20s, 50ms);
  return frame;
}

// 2 x 2 blocks of a shot whose four pixels are alike: what an output shows
// when a picture drawn at a lower resolution is scaled up to it.
long AlikeBlocks(const Screenshot& shot) {
  long alike = 0;
  for (int y = 0; y + 1 < shot.Height; y += 2)
    for (int x = 0; x + 1 < shot.Width; x += 2) {
      const auto p = shot.Pixel(x, y);
      if (p == shot.Pixel(x + 1, y) && p == shot.Pixel(x, y + 1) && p == shot.Pixel(x + 1, y + 1))
        ++alike;
    }
  return alike;
}

struct LayoutCase {
  const char* name;
  std::vector<SwayOutput> outputs;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class OutputLayouts : public testing::TestWithParam<LayoutCase> {};

// One panorama across the outputs, fitted to the desktop's height: each
// output shows its own columns and rows of it, at its full resolution,
// from the first columns on; a key ends the show.
TEST_P(OutputLayouts, EachOutputShowsItsPartOfOnePanorama) {
  if (const std::string missing = SwaySession::MissingTools(); !missing.empty())
    GTEST_SKIP() << missing;
  const LayoutCase& c = GetParam();
  WaylandShowDriver driver(c.outputs);
  const Desktop desktop = DesktopOf(c.outputs);
  // As high as the desktop, stretched: fitted to the desktop's height it
  // stays as it is, fitted to any one output's height it would not.
  const TestPicture picture{desktop.Width + 60, desktop.Height, 3};
  driver.WriteSettings(kSettings);
  driver.WriteFileList({driver.AddPicture("photo.bmp", picture)});
  const std::string failure = driver.StartShow();
  ASSERT_TRUE(failure.empty()) << failure;

  std::vector<int> positions;
  for (size_t i = 0; i < c.outputs.size(); ++i) {
    const SwayOutput& o = c.outputs[i];
    const std::string name = driver.session->OutputName(i);
    const OutputFrame frame =
        WaitForOutputFrame(*driver.session, name, picture, o.X * desktop.Scale, o.Y * desktop.Scale);
    EXPECT_EQ(frame.Wrong, 0) << name << ": " << frame.Where;
    positions.push_back(frame.Position);
    if (const auto shot = driver.session->Shoot(name)) {
      EXPECT_EQ(shot->Width, o.Width);
      EXPECT_EQ(AlikeBlocks(*shot), 0) << name << " shows the photo below its resolution";
    }
  }
  // One pixel a second: the outputs' frames at most a step or two apart,
  // and the show began at the photo's first columns.
  const auto [least, most] = std::minmax_element(positions.begin(), positions.end());
  EXPECT_LE(*most - *least, 2) << testing::PrintToString(positions);
  EXPECT_LE(*most, 10) << "the show did not begin at the photo's first columns";
  // Panning: a later shot of the first output is the same photo shifted.
  const SwayOutput& first = c.outputs.front();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const OutputFrame later = WaitForOutputFrame(*driver.session, driver.session->OutputName(0),
                                                     picture, first.X * desktop.Scale,
                                                     first.Y * desktop.Scale);
        return later.Wrong == 0 && later.Position > positions.front();
      },
      5s, 200ms))
      << "the photo does not pan";

  ASSERT_TRUE(driver.session->Type({"x"}));
  EXPECT_TRUE(driver.Ended(2s)) << "a key did not end the show";
  EXPECT_EQ(driver.show->ExitCode(), 0) << driver.show->Output();
}

INSTANTIATE_TEST_SUITE_P(
    Wayland, OutputLayouts,
    testing::Values(LayoutCase{"OneOutput", {{320, 200}}},
                    LayoutCase{"SmallerOnTheLeft", {{240, 150, 0, 0}, {320, 200, 240, 0}}},
                    LayoutCase{"SmallerAndLowerOnTheLeft", {{240, 150, 0, 50}, {320, 200, 240, 0}}},
                    // Logically 320 x 200: a buffer of 640 x 400 at scale 2.
                    LayoutCase{"ScaleTwo", {{640, 400, 0, 0, 2}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The plain show on one output, its photo shown and panning.
class WaylandShow : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = SwaySession::MissingTools(); !missing.empty())
      GTEST_SKIP() << missing;
  }
  // The slowest speed unless given.
  void Prepare(WaylandShowDriver& driver, const std::string& speed = "1") {
    auto settings = kSettings;
    settings["Speed"] = speed;
    driver.WriteSettings(settings);
    driver.WriteFileList({driver.AddPicture("photo.bmp", picture)});
  }
  const TestPicture picture{WaylandShowDriver::kWidth + 200, WaylandShowDriver::kHeight, 5};
};

struct EndingCase {
  const char* name;
  std::function<void(WaylandShowDriver&)> act;
  bool ends;
  int signal = 0;  // sent to the show
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class EndingInput : public WaylandShow, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingInput, EndsTheShowPromptlyOrNot) {
  const EndingCase& c = GetParam();
  WaylandShowDriver driver;
  Prepare(driver);
  const std::string failure = driver.StartShow();
  ASSERT_TRUE(failure.empty()) << failure;
  c.act(driver);
  if (c.ends) {
    EXPECT_TRUE(driver.Ended(1s)) << "the show did not end promptly";
    // An end of its own, or a signal's own end; no crash.
    const int signalEnd = c.signal ? 128 + c.signal : 0;
    EXPECT_THAT(driver.show->ExitCode(), testing::AnyOf(0, signalEnd)) << driver.show->Output();
  } else {
    EXPECT_FALSE(driver.Ended(1500ms)) << "the show ended\n" << driver.show->Output();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wayland, EndingInput,
    testing::Values(
        EndingCase{"OtherKey", [](WaylandShowDriver& d) { d.session->Type({"x"}); }, true},
        EndingCase{"Escape", [](WaylandShowDriver& d) { d.session->Type({"Escape"}); }, true},
        EndingCase{"ShiftAlone", [](WaylandShowDriver& d) { d.session->Type({"Shift_L"}); }, true},
        // Each pointer case first moves by one pixel, as a hand on the mouse
        // does: the compositor gives a surface that appeared under a
        // resting pointer no pointer events until it moves.
        EndingCase{"Click",
                   [](WaylandShowDriver& d) {
                     d.session->MovePointer(1, 0);
                     d.session->Click();
                   },
                   true},
        EndingCase{"PointerThreeByThree",
                   [](WaylandShowDriver& d) {
                     d.session->MovePointer(1, 0);
                     d.session->MovePointer(3, 3);
                   },
                   true},
        // (100, 1), then (1, 49) from the first position seen: far, but
        // along one axis at a time.
        EndingCase{"PointerAlongOneAxisAtATime",
                   [](WaylandShowDriver& d) {
                     d.session->MovePointer(1, 1);
                     d.session->MovePointer(100, 1);
                     d.session->MovePointer(-99, 48);
                   },
                   false},
        EndingCase{"Sigterm", [](WaylandShowDriver& d) { d.show->Kill(SIGTERM); }, true, SIGTERM},
        EndingCase{"Sighup", [](WaylandShowDriver& d) { d.show->Kill(SIGHUP); }, true, SIGHUP}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// The ways the show reaches the screen, each showing the photo: keys end
// it where it has the keyboard, and SIGTERM always does.
struct WayCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::optional<std::string>> env;
  bool xwayland;     // DISPLAY names the session's Xwayland
  bool keyEnds;
  bool throughX11;   // the show is an X11 client of Xwayland
  // What the compositor's tree holds for it: "" nothing of the program
  // (layer surfaces are no windows), nullptr not looked at.
  const char* tree;
};

void PrintTo(const WayCase& c, std::ostream* out) { *out << c.name; }

class WaysToShow : public WaylandShow, public testing::WithParamInterface<WayCase> {};

TEST_P(WaysToShow, ShowThePhotoAndEndAsTheyShould) {
  const WayCase& c = GetParam();
  SwaySession::Options options;
  options.Xwayland = c.xwayland;
  WaylandShowDriver driver({{WaylandShowDriver::kWidth, WaylandShowDriver::kHeight}}, options);
  Prepare(driver);
  auto env = c.env;
  if (c.xwayland) {
    const std::string x = driver.session->XDisplayName();
    ASSERT_FALSE(x.empty()) << "no Xwayland\n" << driver.session->Log();
    env["DISPLAY"] = x;
  }
  const std::string failure = driver.StartShow(c.args, env);
  ASSERT_TRUE(failure.empty()) << failure;
  const OutputFrame frame = WaitForOutputFrame(*driver.session, driver.session->OutputName(0), picture, 0, 0);
  EXPECT_EQ(frame.Wrong, 0) << frame.Where;

  if (c.xwayland) {
    EXPECT_EQ(driver.session->XwaylandRunning(), c.throughX11)
        << (c.throughX11 ? "the show is no X11 client" : "the show went through X11");
  }
  std::string tree;
  ASSERT_TRUE(driver.session->Command({"-t", "get_tree"}, &tree));
  if (c.tree && *c.tree) {
    EXPECT_NE(tree.find(c.tree), std::string::npos) << tree;
  } else if (c.tree) {
    EXPECT_EQ(tree.find("quorlune"), std::string::npos) << tree;
  }

  ASSERT_TRUE(driver.session->Type({"x"}));
  if (c.keyEnds) {
    EXPECT_TRUE(driver.Ended(1s)) << "a key did not end the show";
    EXPECT_EQ(driver.show->ExitCode(), 0) << driver.show->Output();
  } else {
    EXPECT_FALSE(driver.Ended(1500ms)) << "a key ended the show\n" << driver.show->Output();
    driver.show->Kill(SIGTERM);
    EXPECT_TRUE(driver.Ended(1s)) << "SIGTERM did not end the show promptly";
    EXPECT_THAT(driver.show->ExitCode(), testing::AnyOf(0, 128 + SIGTERM)) << driver.show->Output();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wayland, WaysToShow,
    testing::Values(
        WayCase{"OverlayLayer", {"/s"}, {}, false, true, false, ""},
        WayCase{"WaylandForcedBesideAnXDisplay", {"/s"}, {{"QUORLUNE_DISPLAY", "wayland"}}, true,
                true, false, ""},
        WayCase{"ToplevelsWithoutLayerShell", {"/s"}, {{"QV_NO_LAYER_SHELL", "1"}}, false, true,
                false, "\"app_id\": \"quorlune\""},
        WayCase{"BackgroundLayerOfRoot", {"--root"}, {}, false, false, false, ""},
        WayCase{"X11ForcedThroughXwayland", {"/s"}, {{"QUORLUNE_DISPLAY", "x11"}}, true, true,
                true, nullptr}),
    [](const testing::TestParamInfo<WayCase>& info) { return std::string(info.param.name); });

// An output unplugged while the show runs: the show goes on, its photo
// still panning on the output that is left.
TEST_F(WaylandShow, GoesOnWhenAnOutputIsUnplugged) {
  SwaySession::Options options;
  options.RemovableOutputs = true;
  WaylandShowDriver driver({{320, 200, 0, 0}, {320, 200, 320, 0}}, options);
  Prepare(driver, "901");
  const std::string failure = driver.StartShow();
  ASSERT_TRUE(failure.empty()) << failure;
  const std::string kept = driver.session->OutputName(0), gone = driver.session->OutputName(1);
  const OutputFrame before = WaitForOutputFrame(*driver.session, gone, picture, 320, 0);
  EXPECT_EQ(before.Wrong, 0) << before.Where;

  ASSERT_TRUE(driver.session->RemoveOutput(gone)) << driver.session->Log();
  EXPECT_FALSE(driver.Ended(2s)) << "the show ended with its output\n" << driver.show->Output();
  const OutputFrame after = WaitForOutputFrame(*driver.session, kept, picture, 0, 0);
  EXPECT_EQ(after.Wrong, 0) << after.Where;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const OutputFrame later = WaitForOutputFrame(*driver.session, kept, picture, 0, 0);
        return later.Wrong == 0 && later.Position != after.Position;
      },
      10s))
      << "the photo stopped";
}

// The idle daemon as a user sets it up: the show in the background, so
// that swayidle goes on, ended on resume. The line as the README gives it.
constexpr const char* kSwayidleLine = "swayidle -w timeout 2 'quorlune /s &' resume 'pkill -x quorlune'";

TEST_F(WaylandShow, SwayidleStartsTheShowAndEndsItOnActivityAgainAndAgain) {
  if (access("/usr/bin/swayidle", X_OK) != 0) GTEST_SKIP() << "swayidle is not installed";
  WaylandShowDriver driver;
  Prepare(driver);
  GiveToDaemonUser(driver.home.Root());
  auto env = driver.home.Environment();
  env["PATH"] = QV_BUILD_DIR "/bin:/usr/bin:/bin";
  // pkill must find this test's show alone, not another one of the
  // machine's that runs as the same user: under root, swayidle and what it
  // starts get a process namespace of their own.
  std::vector<std::string> line{"sh", "-c", std::string("exec ") + kSwayidleLine};
  if (getuid() == 0) {
    const std::string user = std::to_string(kDaemonUser);
    line = {"unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "setpriv", "--reuid=" + user,
            "--regid=" + user, "--clear-groups", "sh", "-c", std::string("exec ") + kSwayidleLine};
    auto all = driver.session->Environment();
    for (const auto& [name, value] : env) all[name] = value;
    driver.show = std::make_unique<Process>(line.front(), std::vector<std::string>(line.begin() + 1, line.end()), all);
  } else {
    driver.show = driver.session->Start(line, env);
  }
  Process& swayidle = *driver.show;

  auto photoShown = [&] {
    return WaitUntil(
        [&] {
          const auto shot = driver.session->Shoot(driver.session->OutputName(0));
          return shot && ReadOutputFrame(*shot, picture, 0, 0).Wrong == 0;
        },
        20s, 100ms);
  };
  auto photoGone = [&] { return WaitUntil([&] { return driver.ShowsEmptyDesktop(); }, 3s, 50ms); };
  // Activity the show itself ignores (one pixel along one axis): only
  // swayidle's resume can end it. Then a key, which either ends.
  const std::vector<std::pair<const char*, std::function<void()>>> activities = {
      {"a one-pixel nudge", [&] { driver.session->NudgePointer(1, 0); }},
      {"a key", [&] { driver.session->Type({"x"}); }},
  };
  for (const auto& [what, act] : activities) {
    ASSERT_TRUE(photoShown()) << "idle, but no show before " << what << "\n" << swayidle.Output();
    act();
    EXPECT_TRUE(photoGone()) << what << " did not end the show\n" << swayidle.Output();
    EXPECT_TRUE(swayidle.Running()) << swayidle.Output();
  }
  // Idle once more: swayidle still at work. A key ends this show too,
  // before swayidle goes.
  EXPECT_TRUE(photoShown()) << "no show after the second idle period\n" << swayidle.Output();
  driver.session->Type({"x"});
  EXPECT_TRUE(photoGone());
  swayidle.Kill(SIGTERM);
  swayidle.WaitForExit(5s);
}

}  // namespace
}  // namespace qv::test
