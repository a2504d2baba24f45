// The show end to end with the pictures phones and newer cameras write: a
// HEIC and a JPEG XL panorama in the list, each shown as its first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Encoders.h"
#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int W = 320;
constexpr int H = 200;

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

TEST(ModernFormatsShow, HeicAndJpegXlPanoramasShowTheirFirstFrames) {
  XServer server(W, H);
  XDisplay display(server.DisplayName());
  display.MovePointer(50, 50);
  ShowHome home;
  // A HEIC as a phone writes it (a grid of tiles, lossy), then a lossless
  // JPEG XL whose every column can be read back.
  const TestPicture heic{W + 150, H / 2, 1, TestPicture::Pattern::Ramp};
  const TestPicture jxl{W + 60, H / 2, 2};
  fs::create_directories(home.Root() + "/pictures");
  const std::string heicPath = home.Root() + "/pictures/phone.heic";
  const std::string jxlPath = home.Root() + "/pictures/camera.jxl";
  qvgen::HeifOptions grid;
  grid.gridTile = 64;
  grid.quality = 95;
  WriteBytes(heicPath, qvgen::EncodeHeif(ImageOf(heic), grid));
  WriteBytes(jxlPath, qvgen::EncodeJxl(ImageOf(jxl)));
  home.WriteSettings({{"ShowQuindleInfo", "False"},
                      {"DisplayInSequence", "True"},
                      {"UpdateFrequency", "0"},
                      {"StretchMode", "0"},
                      {"Speed", "1"}});
  home.WriteFileList({heicPath, jxlPath});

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

  auto waitFor = [&](const Screenshot& expected, int tolerance, int margin) {
    Screenshot last;
    const bool shown = WaitUntil(
        [&] {
          last = display.Capture();
          return MaxDifference(last, expected, margin) <= tolerance;
        },
        20s, 20ms);
    EXPECT_TRUE(shown) << "largest difference " << MaxDifference(last, expected, margin);
  };
  // The HEIC within its codec's loss.
  waitFor(ExpectedFrame(heic, Stretch::None, W, H, 0), 16, 0);
  // N: the JPEG XL, exact.
  display.Key("n");
  waitFor(ExpectedFrame(jxl, Stretch::None, W, H, 0), 0, 0);
  EXPECT_TRUE(show->Running());
}

}  // namespace
}  // namespace qv::test
