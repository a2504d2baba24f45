// A panorama of the whole circle, end to end: the real program on a private
// 1280 x 720 screen at the fastest speed goes round it more than once, every
// frame whole and seamless across the join, never turning back.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Encoders.h"
#include "ShowFixture.h"
#include "XmpEmbedding.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int W = 1280;
constexpr int H = 720;

qvgen::RgbImage ImageOf(const TestPicture& picture) {
  qvgen::RgbImage image(picture.Width, picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const auto p = picture.Pixel(x, y);
      std::copy(p.begin(), p.end(), image.row(y) + x * 3);
    }
  return image;
}

void WriteBytes(const std::string& path, const qvgen::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Pixels of the shot that differ from the window at `position` of a picture
// that goes round (columns past its right edge from its column 0 on), whose
// rows [firstRow, firstRow + rows) are shown from screen row `top` on, black
// above and below.
long WrongPixels(const Screenshot& shot, const TestPicture& picture, int position, int firstRow = 0,
                 int rows = H, int top = 0) {
  long wrong = 0;
  const std::array<std::uint8_t, 3> black{0, 0, 0};
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) {
      const bool inside = y >= top && y < top + rows;
      const auto expected =
          inside ? picture.Pixel((position + x) % picture.Width, firstRow + y - top) : black;
      if (shot.Pixel(x, y) != expected) ++wrong;
    }
  return wrong;
}

std::unique_ptr<Process> StartShow(XServer& server, XDisplay& display, ShowHome& home,
                                   XWindow& window) {
  return StartShowWithWindow(
      display,
      [&] {
        auto env = home.Environment();
        env["DISPLAY"] = server.DisplayName();
        env["QV_SYSTEM_FOLDER"] = home.Root() + "/system";
        return std::make_unique<Process>(QV_BUILD_DIR "/bin/quorlune",
                                         std::vector<std::string>{"/s"}, env);
      },
      window, 60s);
}

TEST(PanoramaShow, FullCircleGoesRoundSeamlesslyAtTheFastestSpeed) {
  XServer server(W, H);
  XDisplay display(server.DisplayName());
  display.MovePointer(50, 50);
  ShowHome home;
  // 3000 columns of 360 degrees, 720 rows of them: 86 degrees high, as a
  // phone writes it (no sphere, so every row is shown); lossless, so every
  // column reads back.
  const TestPicture picture{3000, H, 3};
  qvgen::GPanoFields fields;
  fields.fullWidth = picture.Width;
  fields.fullHeight = picture.Width / 2;
  fields.croppedWidth = picture.Width;
  fields.croppedHeight = H;
  fields.croppedTop = (fields.fullHeight - H) / 2;
  fs::create_directories(home.Root() + "/pictures");
  const std::string path = home.Root() + "/pictures/circle.png";
  WriteBytes(path, qvgen::EncodeWithXmp(ImageOf(picture), path, qvgen::GPanoPacket(fields)));
  home.WriteSettings({{"ShowQuindleInfo", "False"},
                      {"DisplayInSequence", "True"},
                      {"UpdateFrequency", "0"},
                      {"StretchMode", "0"},
                      {"Speed", "1000"}});
  home.WriteFileList({path});

  XWindow window = 0;
  auto show = StartShowWithWindow(
      display,
      [&] {
        auto env = home.Environment();
        env["DISPLAY"] = server.DisplayName();
        env["QV_SYSTEM_FOLDER"] = home.Root() + "/system";
        return std::make_unique<Process>(QV_BUILD_DIR "/bin/quorlune",
                                         std::vector<std::string>{"/s"}, env);
      },
      window, 60s);
  ASSERT_NE(window, 0u) << "no window; output:\n" << show->Output();

  // Watch until the view has gone more than once round.
  int previous = -1;
  long travelled = 0;
  int frames = 0, straddling = 0, torn = 0;
  std::vector<int> seen;
  const auto end = std::chrono::steady_clock::now() + 180s * TimeoutScale();
  while (travelled <= picture.Width + W && std::chrono::steady_clock::now() < end) {
    const Screenshot shot = display.Capture();
    const auto column = DecodeColumn(shot.Pixel(0, H / 2));
    if (!column || column->X == previous) continue;
    ASSERT_EQ(column->Id, picture.Id);
    ++frames;
    if (column->X + W > picture.Width) ++straddling;
    if (const long wrong = WrongPixels(shot, picture, column->X); wrong != 0) {
      ++torn;
      ADD_FAILURE() << wrong << " wrong pixels in the frame at " << column->X;
    }
    if (previous >= 0) {
      // Forward round the circle, by less than half of it between shots.
      const int advance = (column->X - previous + picture.Width) % picture.Width;
      EXPECT_LT(advance, picture.Width / 2) << "from " << previous << " to " << column->X;
      travelled += advance;
    }
    if (seen.size() < 400) seen.push_back(column->X);
    previous = column->X;
  }
  EXPECT_GT(travelled, picture.Width + W) << "positions: " << testing::PrintToString(seen);
  EXPECT_GT(straddling, 0);
  EXPECT_EQ(torn, 0);
  std::printf("frames %d, straddling the join %d, columns travelled %ld\n", frames, straddling,
              travelled);
}

// A whole sphere, 1700 x 850, unstretched: only the rows 30 degrees above
// and below its horizon (283 to 566 of 850) are shown, centred on the
// screen, going round.
TEST(PanoramaShow, SphereShowsTheBandAroundItsHorizonGoingRound) {
  XServer server(W, H);
  XDisplay display(server.DisplayName());
  display.MovePointer(50, 50);
  ShowHome home;
  const TestPicture sphere{1700, 850, 5};
  qvgen::GPanoFields fields;
  fields.fullWidth = fields.croppedWidth = sphere.Width;
  fields.fullHeight = fields.croppedHeight = sphere.Height;
  fs::create_directories(home.Root() + "/pictures");
  const std::string path = home.Root() + "/pictures/sphere.png";
  WriteBytes(path, qvgen::EncodeWithXmp(ImageOf(sphere), path, qvgen::GPanoPacket(fields)));
  home.WriteSettings({{"ShowQuindleInfo", "False"},
                      {"DisplayInSequence", "True"},
                      {"UpdateFrequency", "0"},
                      {"StretchMode", "0"},
                      {"Speed", "1000"}});
  home.WriteFileList({path});
  XWindow window = 0;
  auto show = StartShow(server, display, home, window);
  ASSERT_NE(window, 0u) << "no window; output:\n" << show->Output();

  constexpr int kFirstRow = 283, kRows = 284, kTop = (H - kRows) / 2;
  int previous = -1, frames = 0, straddling = 0;
  long travelled = 0;
  const auto end = std::chrono::steady_clock::now() + 120s * TimeoutScale();
  while (travelled <= sphere.Width && std::chrono::steady_clock::now() < end) {
    const Screenshot shot = display.Capture();
    const auto column = DecodeColumn(shot.Pixel(0, H / 2));
    if (!column || column->X == previous) continue;
    ASSERT_EQ(column->Id, sphere.Id);
    ++frames;
    if (column->X + W > sphere.Width) ++straddling;
    EXPECT_EQ(WrongPixels(shot, sphere, column->X, kFirstRow, kRows, kTop), 0)
        << "the frame at " << column->X;
    if (previous >= 0) travelled += (column->X - previous + sphere.Width) % sphere.Width;
    previous = column->X;
  }
  EXPECT_GT(travelled, sphere.Width);
  EXPECT_GT(straddling, 0);
  std::printf("sphere: frames %d, across the join %d\n", frames, straddling);
}

}  // namespace
}  // namespace qv::test
