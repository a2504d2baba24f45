// A panorama of the whole circle shown by one copy per monitor, as a host
// runs a saver on two monitors: both copies go round it together, each
// monitor's frame seamless across the join (a band of its rows is
// compared), the right monitor always its width further round than the
// left.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>

#include "HostWindows.h"
#include "ShowFixture.h"
#include "XmpEmbedding.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";
constexpr int kMonitorW = 1280, kH = 720;
constexpr int kBandTop = 300, kBandRows = 120;

// Pixels of the monitor's shot, in its first `columns` columns, that differ
// from the window at `column` of a circle coded as TestPicture's Coded
// pattern.
long WrongPixels(const Screenshot& shot, const TestPicture& picture, int column, int columns,
                 std::string& where) {
  long wrong = 0;
  int left = shot.Width, right = -1, top = shot.Height, bottom = -1;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < std::min(shot.Width, columns); ++x)
      if (shot.Pixel(x, y) != picture.Pixel((column + x) % picture.Width, kBandTop + y)) {
        ++wrong;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right >= 0) {
    const auto a = shot.Pixel(right, 60);
    const auto e = picture.Pixel((column + right) % picture.Width, kBandTop + 60);
    where = "shows " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
            std::to_string(a[2]) + " for " + std::to_string(e[0]) + "," + std::to_string(e[1]) +
            "," + std::to_string(e[2]) + "; ";
  }
  where += "x " + std::to_string(left) + ".." + std::to_string(right) + ", y " +
          std::to_string(top) + ".." + std::to_string(bottom);
  return wrong;
}

TEST(SpannedPanorama, TwoMonitorsGoRoundTheCircleTogether) {
  XServer server(2 * kMonitorW, kH, true, {"-noreset"});
  XDisplay display(server.DisplayName());
  ShowHome home;
  // Wider than the desktop, so the pan has somewhere to go.
  const TestPicture picture{3000, kH, 4};
  qvgen::GPanoFields fields;
  fields.fullWidth = fields.croppedWidth = picture.Width;
  fields.fullHeight = picture.Width / 2;
  fields.croppedHeight = kH;
  fields.croppedTop = (fields.fullHeight - kH) / 2;
  qvgen::RgbImage image(picture.Width, picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const auto p = picture.Pixel(x, y);
      std::copy(p.begin(), p.end(), image.row(y) + x * 3);
    }
  const std::string path = home.Root() + "/circle.png";
  {
    const qvgen::Bytes bytes = qvgen::EncodeWithXmp(image, path, qvgen::GPanoPacket(fields));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", "1000"}, {"StretchMode", "0"},
                      {"UpdateFrequency", "0"}});
  home.WriteFileList({path});
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  for (int k = 0; k < 2; ++k) {
    Process xrandr("xrandr",
                   {"--setmonitor", "m" + std::to_string(k),
                    std::to_string(kMonitorW) + "/338x" + std::to_string(kH) + "/190+" +
                        std::to_string(kMonitorW * k) + "+0",
                    k == 0 ? "screen" : "none"},
                   env);
    ASSERT_EQ(xrandr.WaitForExit(20s), 0) << xrandr.Output();
  }
  std::vector<std::unique_ptr<HostWindow>> windows;
  std::vector<std::unique_ptr<Process>> copies;
  for (int k = 0; k < 2; ++k) {
    windows.push_back(
        std::make_unique<HostWindow>(server.DisplayName(), kMonitorW * k, 0, kMonitorW, kH, 0));
    windows.back()->Map();
    auto copyEnv = env;
    copyEnv["XSCREENSAVER_WINDOW"] = HexId(windows.back()->Id());
    copies.push_back(
        std::make_unique<Process>(kProgram, std::vector<std::string>{"--root"}, copyEnv));
  }

  int previous = -1, frames = 0, straddling = 0, torn = 0, apart = 0;
  long travelled = 0;
  const auto end = std::chrono::steady_clock::now() + 180s * TimeoutScale();
  while (travelled <= picture.Width + 2 * kMonitorW && std::chrono::steady_clock::now() < end) {
    // One capture across the desktop, so both monitors are seen at one
    // moment; a band of rows keeps the captures quick (the single show's
    // test checks whole frames).
    const Screenshot desktop = display.Capture(0, kBandTop, 2 * kMonitorW, kBandRows);
    auto monitor = [&](int k) {
      Screenshot part{kMonitorW, kBandRows, {}};
      for (int y = 0; y < kBandRows; ++y) {
        const auto row = desktop.Pixels.begin() + (static_cast<std::ptrdiff_t>(y) * desktop.Width + kMonitorW * k) * 3;
        part.Pixels.insert(part.Pixels.end(), row, row + kMonitorW * 3);
      }
      return part;
    };
    const Screenshot left = monitor(0), right = monitor(1);
    const auto l = DecodeColumn(left.Pixel(0, 60));
    const auto r = DecodeColumn(right.Pixel(0, 60));
    if (!l || !r || l->X == previous) continue;
    ++frames;
    for (const auto& [shot, column] : {std::pair{&left, l->X}, std::pair{&right, r->X}}) {
      if (column + kMonitorW > picture.Width) ++straddling;
      std::string where;
      // The right host's window sits in a container that starts 5 columns
      // left of it, over the left monitor's last columns.
      const int seen = shot == &left ? kMonitorW - 5 : kMonitorW;
      if (const long wrong = WrongPixels(*shot, picture, column, seen, where); wrong != 0) {
        ++torn;
        ADD_FAILURE() << wrong << " wrong pixels in the frame at " << column << ": " << where
                      << (shot == &left ? " (left)" : " (right)");
      }
    }
    // The right monitor is its left edge further round; each copy presents
    // at its own display refresh, so they may be a few frames' steps apart.
    const int offset = (r->X - l->X + picture.Width) % picture.Width;
    if (std::abs(offset - kMonitorW) > 100) ++apart;
    if (previous >= 0) {
      const int advance = (l->X - previous + picture.Width) % picture.Width;
      EXPECT_LT(advance, picture.Width / 2) << "from " << previous << " to " << l->X;
      travelled += advance;
    }
    previous = l->X;
  }
  for (auto& copy : copies) kill(copy->Pid(), SIGTERM);
  EXPECT_GT(travelled, picture.Width + 2 * kMonitorW);
  EXPECT_GT(straddling, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_LE(apart, frames / 10) << "the monitors drifted apart in " << apart << " of " << frames;
  std::printf("frames %d, monitor frames across the join %d, columns travelled %ld\n", frames,
              straddling, travelled);
}

}  // namespace
}  // namespace qv::test
