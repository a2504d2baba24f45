// The preview: the program paints its preview picture straight into a
// host's window of the test's making, at the top-left and unscaled, black
// where the window is larger, for as long as the window is visible.
#include <gtest/gtest.h>

#include <memory>

#include "HostWindows.h"
#include "ShowFixture.h"
#include "display/PreviewPicture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";
constexpr std::uint32_t kHostBackground = 0x3366CC;  // what the host drew

// What the window must show: the picture over [0, 160) x [0, 120), black over
// the rest of the first fillW x fillH pixels, the host's own background
// beyond them.
Screenshot ExpectedPreview(int width, int height, int fillW, int fillH) {
  Screenshot shot{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = shot.Pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
      if (x < PreviewPictureWidth && y < PreviewPictureHeight) {
        const unsigned char* s =
            PreviewPicturePixels + (static_cast<size_t>(y) * PreviewPictureWidth + x) * 3;
        p[0] = s[0], p[1] = s[1], p[2] = s[2];
      } else if (x < fillW && y < fillH) {
        p[0] = p[1] = p[2] = 0;
      } else {
        p[0] = kHostBackground >> 16, p[1] = (kHostBackground >> 8) & 0xFF,
        p[2] = kHostBackground & 0xFF;
      }
    }
  }
  return shot;
}

class PreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<XServer>(640, 480);
    display = std::make_unique<XDisplay>(server->DisplayName());
  }

  std::unique_ptr<Process> StartPreview(XWindow window) {
    auto env = home.Environment();
    env["DISPLAY"] = server->DisplayName();
    return std::make_unique<Process>(kProgram, std::vector<std::string>{"/p", std::to_string(window)},
                                     env);
  }

  // Polls until the window's area shows expected; the last difference
  // (0 = equal) is returned.
  int WaitForPicture(const HostWindow& host, const Screenshot& expected) {
    int difference = 256;
    WaitUntil(
        [&] {
          difference = MaxDifference(
              display->Capture(host.X(), host.Y(), expected.Width, expected.Height), expected);
          return difference == 0;
        },
        10s, 50ms);
    return difference;
  }

  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
};

TEST(PreviewPictureTest, IsAPhotographLikeNightPicture) {
  // Mostly dark (a night sky and a square), with a bright building: the
  // picture is not a flat fill or a test pattern.
  long dark = 0, bright = 0;
  for (int i = 0; i < PreviewPictureWidth * PreviewPictureHeight; ++i) {
    const int sum = PreviewPicturePixels[i * 3] + PreviewPicturePixels[i * 3 + 1] +
                    PreviewPicturePixels[i * 3 + 2];
    if (sum < 150) ++dark;
    if (sum > 400) ++bright;
  }
  EXPECT_GT(dark, PreviewPictureWidth * PreviewPictureHeight / 4);
  EXPECT_GT(bright, PreviewPictureWidth * PreviewPictureHeight / 20);
}

// Window sizes: exactly the picture's, wider but lower (fill, then the
// picture clipped at the bottom), and larger both ways.
TEST_F(PreviewTest, PaintsThePictureTopLeftAndBlackWhereTheWindowIsLarger) {
  const struct {
    int width, height;
  } cases[] = {{160, 120}, {200, 100}, {400, 300}, {100, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    HostWindow host(server->DisplayName(), 20, 30, c.width, c.height, kHostBackground);
    host.Map();
    auto process = StartPreview(host.Id());
    EXPECT_EQ(WaitForPicture(host, ExpectedPreview(c.width, c.height, c.width, c.height)), 0);
    // No window of the program's own ever shows.
    EXPECT_TRUE(display->FindWindows({.Pid = process->Pid()}).empty());
    host.Unmap();
    EXPECT_EQ(process->WaitForExit(5s), 0);
  }
}

// The host's rectangle is read once: after the window grows, the black fill
// still covers only the first size, and the host's background shows beyond.
TEST_F(PreviewTest, AResizeWhilePaintingChangesNothing) {
  HostWindow host(server->DisplayName(), 20, 30, 200, 100, kHostBackground);
  host.Map();
  auto process = StartPreview(host.Id());
  ASSERT_EQ(WaitForPicture(host, ExpectedPreview(200, 100, 200, 100)), 0);
  host.Resize(300, 200);
  // A pass (one each 100 ms) paints over the host's background again: the
  // picture back on a window cleared after the resize is a pass made since.
  host.Clear();
  EXPECT_EQ(WaitForPicture(host, ExpectedPreview(300, 200, 200, 100)), 0);
  EXPECT_TRUE(process->Running());
}

// Hiding the host's window ends the process within about one pass; the
// instance guard is free while it paints, so a show can start meanwhile.
TEST_F(PreviewTest, HidingTheWindowEndsThePreviewPromptly) {
  HostWindow host(server->DisplayName(), 20, 30, 160, 120, kHostBackground);
  host.Map();
  auto process = StartPreview(host.Id());
  ASSERT_EQ(WaitForPicture(host, ExpectedPreview(160, 120, 160, 120)), 0);

  XWindow showWindow = 0;
  auto show = StartShowWithWindow(
      *display,
      [&] {
        auto env = home.Environment();
        env["DISPLAY"] = server->DisplayName();
        return std::make_unique<Process>(kProgram, std::vector<std::string>{"/s"}, env);
      },
      showWindow, 60s);
  EXPECT_NE(showWindow, 0u) << show->Output();
  show.reset();

  host.Unmap();
  EXPECT_EQ(process->WaitForExit(300ms), 0) << "still painting 300 ms after the window hid";
}

// A host window that never shows and is then destroyed: the wait for it to
// show ends, and so does the process, without painting.
TEST_F(PreviewTest, AWindowDestroyedBeforeItShowedEndsTheProcess) {
  HostWindow host(server->DisplayName(), 20, 30, 160, 120, kHostBackground);
  auto process = StartPreview(host.Id());
  EXPECT_FALSE(process->WaitForExit(500ms)) << "did not wait for the window to show";
  host.Destroy();
  EXPECT_EQ(process->WaitForExit(5s), 0);
}

}  // namespace
}  // namespace qv::test
