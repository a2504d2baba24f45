// The show inside a host's window, as XScreenSaver, MATE's screen saver and
// XSecureLock run a saver: the window comes on the command line or in
// XSCREENSAVER_WINDOW, the show fits it and follows its resizes, and the
// program ends on SIGTERM and when the window goes. The program never makes
// or maps a window of its own and never grabs the keyboard.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "Encoders.h"

#include "HostWindows.h"
#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";
// 360 rows: shown 1:1 in a window of that height, the middle rows in a lower one.
const TestPicture kPicture{1000, 360, 1};
// 200 ms per pixel: a frame stays long enough to be captured whole.
constexpr const char* kSlowSpeed = "801";

class HostedShowTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<XServer>(800, 600);
    display = std::make_unique<XDisplay>(server->DisplayName());
    const std::string picture = home.Root() + "/a.bmp";
    kPicture.WriteBmp(picture);
    home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", kSlowSpeed}, {"StretchMode", "0"}});
    home.WriteFileList({picture});
  }

  std::unique_ptr<Process> Start(const std::vector<std::string>& args,
                                 const std::optional<std::string>& screensaverWindow = std::nullopt) {
    auto env = home.Environment();
    env["DISPLAY"] = server->DisplayName();
    env["XSCREENSAVER_WINDOW"] = screensaverWindow;
    return std::make_unique<Process>(kProgram, args, env);
  }

  // Polls until the area at (x, y) shows a whole frame of the picture; the
  // frame's pan position, or -1.
  int WaitForFrame(int x, int y, int width, int height) {
    return WaitForWholeFrame(*display, kPicture, x, y, width, height);
  }

  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
};

// A preview pane's window: the show at the window's size, panning, and
// refitted when the window changes size; the program ends with the window.
TEST_F(HostedShowTest, WindowIdShowsThePanFollowsResizesAndEndsWithTheWindow) {
  HostWindow host(server->DisplayName(), 40, 50, 640, 360, 0x3366CC);
  host.Map();
  auto process = Start({"--window-id", HexId(host.Id(), false)});
  const int first = WaitForFrame(host.X(), host.Y(), 640, 360);
  ASSERT_GE(first, 0) << process->Output();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const int later = WaitForFrame(host.X(), host.Y(), 640, 360);
        return later >= 0 && later != first;
      },
      10s))
      << "the picture does not move";
  EXPECT_TRUE(display->FindWindows({.Pid = process->Pid(), .ViewableOnly = false}).empty());
  EXPECT_TRUE(KeyboardIsFree(server->DisplayName()));

  host.Resize(480, 180);
  EXPECT_GE(WaitForFrame(host.X(), host.Y(), 480, 180), 0) << "not refitted to 480 x 180";

  host.Destroy();
  EXPECT_EQ(process->WaitForExit(1s), 0) << process->Output();
}

// The ways the hosts hand over their window: XScreenSaver (--root and the
// window in upper-case hex), its settings preview (--window-id added, --root
// kept), XSecureLock (-root, the window in decimal), with standard options
// the program ignores; each ends at once on SIGTERM.
TEST_F(HostedShowTest, EveryHostsWayToNameTheWindowAndSigtermEndsIt) {
  HostWindow host(server->DisplayName(), 40, 50, 640, 360, 0x3366CC);
  host.Map();
  const std::string hex = HexId(host.Id()), decimal = std::to_string(host.Id());
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> screensaverWindow;
  } cases[] = {
      {{"--root"}, hex},
      {{"--root", "--window-id", HexId(host.Id(), false)}, HexId(host.Id(), false)},
      {{"-root", "-fps", "-visual", "default"}, decimal},
      {{"-window-id", decimal, "-install", "-mono", "-pair"}, std::nullopt},
      {{}, hex},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line + "XSCREENSAVER_WINDOW=" + c.screensaverWindow.value_or("(unset)"));
    auto process = Start(c.args, c.screensaverWindow);
    ASSERT_GE(WaitForFrame(host.X(), host.Y(), 640, 360), 0) << process->Output();
    kill(process->Pid(), SIGTERM);
    EXPECT_EQ(process->WaitForExit(500ms), 0) << "SIGTERM did not end it promptly";
    // Cleared, so the next case has to draw its own frame.
    host.Clear();
  }
}

// --root without a window: the root window itself. A host runs one copy per
// monitor and per preview: copies run side by side, no instance guard.
TEST_F(HostedShowTest, RootWindowAndCopiesSideBySide) {
  auto root = Start({"--root"});
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto column = DecodeColumn(display->Capture(0, 0, 800, 600).Pixel(5, 300));
        return column && column->Id == kPicture.Id;
      },
      20s))
      << root->Output();

  HostWindow left(server->DisplayName(), 20, 20, 320, 180, 0);
  HostWindow right(server->DisplayName(), 400, 20, 320, 180, 0);
  left.Map();
  right.Map();
  auto first = Start({"--root"}, HexId(left.Id()));
  auto second = Start({"--root"}, HexId(right.Id()));
  EXPECT_GE(WaitForFrame(left.X(), left.Y(), 320, 180), 0) << first->Output();
  EXPECT_GE(WaitForFrame(right.X(), right.Y(), 320, 180), 0) << second->Output();
  for (auto* process : {root.get(), first.get(), second.get()}) {
    kill(process->Pid(), SIGINT);
    EXPECT_EQ(process->WaitForExit(1s), 0);
  }
}

// A host's dialog sets the speed on the command line: it replaces the saved
// one (a pixel per 200 ms) for this show, and the saved settings stay.
TEST_F(HostedShowTest, SettingsFromTheHostsDialogReplaceTheSavedOnes) {
  HostWindow host(server->DisplayName(), 40, 50, 640, 360, 0x3366CC);
  host.Map();
  auto process = Start({"--window-id", std::to_string(host.Id()), "--speed", "1000"});
  const int first = WaitForFrame(host.X(), host.Y(), 640, 360);
  ASSERT_GE(first, 0) << process->Output();
  // Positions seen in 50 looks 20 ms apart: at the saved speed about five,
  // at a pixel per millisecond nearly one per look.
  std::set<int> positions;
  for (int look = 0; look < 50; ++look) {
    const auto column = DecodeColumn(display->Capture(host.X(), host.Y() + 180, 1, 1).Pixel(0, 0));
    if (column) positions.insert(column->X);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GT(positions.size(), 15u);
  EXPECT_EQ(home.SettingsValue("Speed"), kSlowSpeed);
}

// What is not a host's window is refused with a message; --help is usage.
TEST_F(HostedShowTest, HelpAndBadWindowIds) {
  auto help = Start({"--help"});
  EXPECT_EQ(help->WaitForExit(5s), 0);
  EXPECT_NE(help->Output().find("--window-id"), std::string::npos) << help->Output();
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> screensaverWindow;
  } cases[] = {{{"--window-id", "none"}, std::nullopt}, {{"--window-id"}, std::nullopt},
               {{"--root"}, std::string("garbage")}};
  for (const auto& c : cases) {
    auto process = Start(c.args, c.screensaverWindow);
    EXPECT_EQ(process->WaitForExit(5s), 2);
    EXPECT_NE(process->Output().find("quorlune: "), std::string::npos) << process->Output();
  }
  // A window id that names no window: the program ends at once, quietly.
  auto gone = Start({"--window-id", "0x7FFFFF0"});
  EXPECT_EQ(gone->WaitForExit(5s), 0) << gone->Output();
}

// A JPEG cut short: its header loads, its rows do not.
std::string WriteCutJpeg(const std::string& path) {
  qvgen::RgbImage image(1200, 700);
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1200; ++x) {
      std::uint8_t* p = image.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x + y);
    }
  const qvgen::Bytes bytes = qvgen::EncodeJpeg(image);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size() * 2 / 5));
  return path;
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Under a host nobody answers a box: a photo that cannot be read is one line
// on standard error, the next photo is prepared at once, and when none is
// left the no-photos text shows, with no loop over the failing file.
TEST_F(HostedShowTest, DamagedPhotoIsOneLineAndTheNextPhotoComesAtOnce) {
  HostWindow host(server->DisplayName(), 40, 50, 640, 360, 0x3366CC);
  host.Map();
  const std::string cut = WriteCutJpeg(home.Root() + "/cut.jpg");
  home.WriteSettings({{"ShowQuindleInfo", "True"}, {"Speed", "1000"}, {"StretchMode", "1"},
                      {"DisplayInSequence", "True"}, {"UpdateFrequency", "0"}});
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> screensaverWindow;
  } ways[] = {{{"--window-id", HexId(host.Id())}, std::nullopt}, {{"--root"}, HexId(host.Id())}};

  // Alone in the list: one line, then the no-photos text, and no more lines.
  home.WriteFileList({cut});
  for (const auto& way : ways) {
    SCOPED_TRACE(way.args.front());
    auto process = Start(way.args, way.screensaverWindow);
    auto labelPixels = [&] {
      const Screenshot shot = display->Capture(host.X(), host.Y(), 640, 360);
      int count = 0;
      for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
          if (shot.Pixel(x, y) == std::array<std::uint8_t, 3>{231, 190, 107}) ++count;
      return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return Lines(process->Output()) >= 1 && labelPixels() > 100; },
                          10s))
        << process->Output();
    std::this_thread::sleep_for(3s);
    const std::string output = process->Output();
    EXPECT_EQ(Lines(output), 1) << output;
    EXPECT_NE(output.find(cut), std::string::npos) << output;
    ASSERT_TRUE(process->Running());
    kill(process->Pid(), SIGTERM);
    EXPECT_EQ(process->WaitForExit(1s), 0);
    host.Clear();
  }

  // First in the list: the next photo shows at once.
  const std::string good = home.Root() + "/a.bmp";
  home.WriteFileList({cut, good});
  for (const auto& way : ways) {
    SCOPED_TRACE(way.args.front());
    auto process = Start(way.args, way.screensaverWindow);
    EXPECT_TRUE(WaitUntil(
        [&] {
          const auto column =
              DecodeColumn(display->Capture(host.X() + 2, host.Y() + 180, 1, 1).Pixel(0, 0));
          return column && column->Id == kPicture.Id;
        },
        5s))
        << "the next photo did not come\n" << process->Output();
    EXPECT_EQ(Lines(process->Output()), 1) << process->Output();
    kill(process->Pid(), SIGTERM);
    EXPECT_EQ(process->WaitForExit(1s), 0);
    host.Clear();
  }
}

// The host destroys its window while the show draws into it, at a frame
// every millisecond: a normal end, exit code 0 and nothing on standard
// error, whichever way the window was named and whenever it goes.
TEST_F(HostedShowTest, HostWindowDestroyedWhileDrawingIsANormalEnd) {
  home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", "1000"}, {"StretchMode", "0"}});
  std::mt19937 random(28);
  for (int run = 0; run < 6; ++run) {
    HostWindow host(server->DisplayName(), 40, 50, 640, 360, 0x3366CC);
    host.Map();
    const bool byId = run % 2 == 0;
    SCOPED_TRACE((byId ? "--window-id, run " : "XSCREENSAVER_WINDOW --root, run ") +
                 std::to_string(run));
    auto process = byId ? Start({"--window-id", HexId(host.Id())})
                        : Start({"--root"}, HexId(host.Id()));
    ASSERT_GE(WaitForFrame(host.X(), host.Y(), 640, 360), 0) << process->Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 800));
    host.Destroy();
    const auto code = process->WaitForExit(2s);
    EXPECT_EQ(code, 0) << process->Output();
    EXPECT_EQ(process->Output(), "");
  }
}

// An input-only window takes no drawing: one clear message and exit code 3.
TEST_F(HostedShowTest, InputOnlyWindowIsRefusedWithOneMessage) {
  HostWindow host(server->DisplayName(), 40, 50, 640, 360, 0, true);
  host.Map();
  for (const auto& args : {std::vector<std::string>{"--window-id", HexId(host.Id())},
                           std::vector<std::string>{"--root"}}) {
    auto process = args.size() == 1 ? Start(args, HexId(host.Id())) : Start(args);
    EXPECT_EQ(process->WaitForExit(5s), 3) << process->Output();
    EXPECT_EQ(Lines(process->Output()), 1) << process->Output();
    EXPECT_NE(process->Output().find("cannot be drawn in"), std::string::npos)
        << process->Output();
  }
}

// A desktop of two monitors side by side, 640 x 480 each, and a host's
// window exactly over the right one. The copy a host starts for it (as it
// starts one per monitor) shows its part of the panorama fitted to the
// desktop: the 1000 columns stand still over the 1280 of the desktop, so the
// right monitor shows columns 640 to 999, then black. The same window named
// by --window-id is a preview pane: the show as its own, panning from 0.
TEST(HostedMonitorsTest, AWindowOverOneMonitorShowsItsPartUnlessItIsAPreview) {
  XServer server(1280, 480, true, {"-noreset"});
  XDisplay display(server.DisplayName());
  ShowHome home;
  const std::string picture = home.Root() + "/a.bmp";
  kPicture.WriteBmp(picture);
  home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", kSlowSpeed}, {"StretchMode", "0"}});
  home.WriteFileList({picture});
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  for (int k = 0; k < 2; ++k) {
    Process xrandr("xrandr",
                   {"--setmonitor", "m" + std::to_string(k), "640/169x480/127+" +
                    std::to_string(640 * k) + "+0", k == 0 ? "screen" : "none"},
                   env);
    ASSERT_EQ(xrandr.WaitForExit(20s), 0) << xrandr.Output();
  }
  HostWindow right(server.DisplayName(), 640, 0, 640, 480, 0x3366CC);
  right.Map();

  auto copyEnv = env;
  copyEnv["XSCREENSAVER_WINDOW"] = HexId(right.Id());
  auto copy = std::make_unique<Process>(kProgram, std::vector<std::string>{"--root"}, copyEnv);
  const Screenshot part = ExpectedFrame(kPicture, Stretch::None, 640, 480, 640);
  EXPECT_TRUE(WaitUntil([&] { return MaxDifference(display.Capture(640, 0, 640, 480), part) == 0; },
                        20s, 50ms))
      << "not the right half of the panorama\n" << copy->Output();
  kill(copy->Pid(), SIGTERM);
  EXPECT_EQ(copy->WaitForExit(1s), 0);
  right.Clear();

  auto preview = std::make_unique<Process>(
      kProgram, std::vector<std::string>{"--window-id", HexId(right.Id())}, env);
  int position = -1;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Screenshot shot = display.Capture(640, 0, 640, 480);
        const auto column = DecodeColumn(shot.Pixel(0, 240));
        if (!column) return false;
        position = column->X;
        return MaxDifference(shot, ExpectedFrame(kPicture, Stretch::None, 640, 480, column->X)) == 0;
      },
      20s, 50ms))
      << preview->Output();
  // 200 ms a pixel from column 0: far from the copy's 640.
  EXPECT_LT(position, 200);
}

}  // namespace
}  // namespace qv::test
