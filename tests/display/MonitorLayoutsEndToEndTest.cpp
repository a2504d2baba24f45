// The show's window over desktops of several monitors of different sizes:
// the real program with /s on one wide Xvfb screen cut into monitors
// (RandR monitors, which the server's Xinerama answer then lists, as a
// desktop of real monitors does). The window must span the whole desktop
// from its origin, and every monitor must show its part of the photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";

struct Monitor {
  int X, Y, Width, Height;
};

struct LayoutCase {
  const char* name;
  std::vector<Monitor> monitors;
};

// The desktop's size: the bounding box of the monitors (each case starts at 0, 0).
std::pair<int, int> DesktopSize(const std::vector<Monitor>& monitors) {
  int width = 0, height = 0;
  for (const Monitor& m : monitors) {
    width = std::max(width, m.X + m.Width);
    height = std::max(height, m.Y + m.Height);
  }
  return {width, height};
}

// Cuts the screen into the monitors: the first takes the screen's output,
// the others none (a monitor of its own geometry). Returns false when the
// server did not take them.
bool SetMonitors(const std::string& displayName, const std::vector<Monitor>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    std::ostringstream geometry;
    geometry << m.Width << "/" << m.Width / 4 << "x" << m.Height << "/" << m.Height / 4 << "+"
             << m.X << "+" << m.Y;
    Process xrandr(
        "/usr/bin/xrandr",
        {"--setmonitor", "M" + std::to_string(i), geometry.str(), i == 0 ? "screen" : "none"},
        {{"DISPLAY", displayName}});
    if (xrandr.WaitForExit(20s) != 0) return false;
  }
  Process list("/usr/bin/xrandr", {"--listmonitors"}, {{"DISPLAY", displayName}});
  if (list.WaitForExit(20s) != 0) return false;
  return list.Output().find("Monitors: " + std::to_string(monitors.size())) != std::string::npos;
}

class MonitorLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(MonitorLayouts, ShowWindowCoversEveryMonitorFromTheDesktopOrigin) {
  const LayoutCase& c = GetParam();
  const auto [width, height] = DesktopSize(c.monitors);
  XServer server(width, height);
  // This connection stays open for the whole case: the server forgets its
  // monitors when its last client leaves.
  XDisplay display(server.DisplayName());
  ASSERT_TRUE(SetMonitors(server.DisplayName(), c.monitors));

  ShowHome home;
  // A photo as high as the desktop, shown unstretched and slowly panned.
  const TestPicture picture{width + 40, height, 3};
  const std::string path = home.Root() + "/photo.bmp";
  picture.WriteBmp(path);
  home.WriteSettings({{"ShowQuindleInfo", "False"},
                      {"DisplayInSequence", "True"},
                      {"UpdateFrequency", "0"},
                      {"StretchMode", "0"},
                      {"Speed", "1"}});
  home.WriteFileList({path});
  auto environment = home.Environment();
  environment["DISPLAY"] = server.DisplayName();
  XWindow window = 0;
  auto show = StartShowWithWindow(
      display,
      [&] {
        return std::make_unique<Process>(kProgram, std::vector<std::string>{"/s"}, environment);
      },
      window, 60s);
  ASSERT_NE(window, 0u) << show->Output();

  EXPECT_TRUE(WaitUntil(
      [&] {
        return display.Geometry(window) == WindowGeometry{0, 0, width, height};
      },
      10s))
      << "the window lies at " << display.Geometry(window).value_or(WindowGeometry{}).X << ", "
      << display.Geometry(window).value_or(WindowGeometry{}).Y;

  // Each monitor shows its own part of one whole frame of the photo.
  std::string mismatch;
  const bool shown = WaitUntil(
      [&] {
        const Screenshot shot = display.Capture();
        const auto column = DecodeColumn(shot.Pixel(0, height / 2));
        if (!column || column->Id != picture.Id) {
          mismatch = "no photo at the desktop's left edge";
          return false;
        }
        const Screenshot expected = ExpectedFrame(picture, Stretch::None, width, height, column->X);
        for (size_t i = 0; i < c.monitors.size(); ++i) {
          const Monitor& m = c.monitors[i];
          for (int y = m.Y; y < m.Y + m.Height; y += 7)
            for (int x = m.X; x < m.X + m.Width; x += 5)
              if (shot.Pixel(x, y) != expected.Pixel(x, y)) {
                mismatch = "monitor " + std::to_string(i) + " differs at " + std::to_string(x) +
                           ", " + std::to_string(y);
                return false;
              }
        }
        return true;
      },
      20s, 100ms);
  EXPECT_TRUE(shown) << mismatch;

  display.Key("x");
  EXPECT_EQ(show->WaitForExit(20s), 0) << show->Output();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, MonitorLayouts,
    testing::Values(LayoutCase{"SmallerLeft", {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}},
                    LayoutCase{"SmallerRight", {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
                    LayoutCase{"StackedVertically", {{0, 0, 1280, 1024}, {0, 1024, 1920, 1080}}},
                    LayoutCase{"ThreeMonitors",
                               {{0, 0, 1024, 768}, {1024, 0, 1920, 1080}, {2944, 0, 1280, 1024}}},
                    LayoutCase{"OneMonitor", {{0, 0, 1920, 1080}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::test
