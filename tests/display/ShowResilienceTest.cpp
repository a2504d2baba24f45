// The show always answers: a photo that fails after its header loaded gives
// one error box and the show goes on, while keys, a click or pointer
// movement still end it at once; a huge list of missing files does not hold
// the show while the next photo is looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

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
constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";

qvgen::RgbImage ImageOf(const TestPicture& picture) {
  qvgen::RgbImage image(picture.Width, picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const auto p = picture.Pixel(x, y);
      std::copy(p.begin(), p.end(), image.row(y) + x * 3);
    }
  return image;
}

// The first share of a file's bytes, as a copy cut short leaves it.
void WriteCut(const std::string& path, const qvgen::Bytes& bytes, double share) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(static_cast<double>(bytes.size()) * share));
  ASSERT_TRUE(out.good()) << path;
}

class ShowResilienceTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<XServer>(W, H);
    display = std::make_unique<XDisplay>(server->DisplayName());
    display->MovePointer(50, 50);
    fs::create_directories(home.Root() + "/pictures");
    // The fastest speed: a tick every millisecond, as the show ran.
    home.WriteSettings({{"ShowQuindleInfo", "True"},
                        {"DisplayInSequence", "True"},
                        {"UpdateFrequency", "0"},
                        {"StretchMode", "1"},
                        {"Speed", "1000"}});
  }

  void StartShow() {
    show = StartShowWithWindow(
        *display,
        [&] {
          auto env = home.Environment();
          env["DISPLAY"] = server->DisplayName();
          return std::make_unique<Process>(kProgram, std::vector<std::string>{"/s"}, env);
        },
        window, 60s);
    ASSERT_NE(window, 0u) << "no window; output:\n" << show->Output();
  }

  size_t WindowsOfShow() { return display->FindWindows({.Pid = show->Pid()}).size(); }

  // True when the program ends within a second of the input.
  bool EndsWithinASecond() {
    const auto ended = show->WaitForExit(std::chrono::milliseconds(
        static_cast<int>(1000 * TimeoutScale())));
    return ended.has_value() && *ended == 0;
  }

  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
  std::unique_ptr<Process> show;
  XWindow window = 0;
};

struct DamagedCase {
  const char* name;
  const char* fileName;
  std::function<qvgen::Bytes(const qvgen::RgbImage&)> encode;
  double share;  // of the file's bytes that is left
  // The input that ends the show while the box is open.
  std::function<void(XDisplay&)> input;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedPhoto : public ShowResilienceTest, public testing::WithParamInterface<DamagedCase> {};

// The file alone in the list: its header loads, its rows do not. One box,
// and only one for as long as the show runs; the show keeps answering and
// ends at once on the input, box or not.
TEST_P(DamagedPhoto, OneBoxAndTheInputEndsTheShow) {
  const DamagedCase& c = GetParam();
  const std::string path = home.Root() + "/pictures/" + c.fileName;
  WriteCut(path, c.encode(ImageOf({1200, 700, 1, TestPicture::Pattern::Ramp})), c.share);
  home.WriteFileList({path});
  StartShow();
  ASSERT_TRUE(WaitUntil([&] { return WindowsOfShow() >= 2; }, 20s)) << "no error box";
  // A while later: still one box, and the program alive.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(WindowsOfShow(), 2u) << "more than one error box";
  ASSERT_TRUE(show->Running()) << show->Output();
  c.input(*display);
  EXPECT_TRUE(EndsWithinASecond()) << "the input did not end the show";
}

qvgen::Bytes Jpeg(const qvgen::RgbImage& image) { return qvgen::EncodeJpeg(image); }
qvgen::Bytes ProgressiveJpeg(const qvgen::RgbImage& image) {
  qvgen::JpegOptions options;
  options.progressive = true;
  return qvgen::EncodeJpeg(image, options);
}
qvgen::Bytes Png(const qvgen::RgbImage& image) { return qvgen::EncodePng(image); }

void Escape(XDisplay& d) { d.Key("Escape"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPhoto,
    testing::Values(
        DamagedCase{"JpegCutShortEscape", "cut.jpg", Jpeg, 0.4, Escape},
        DamagedCase{"ProgressiveJpegSixtyPercent", "progressive.jpg", ProgressiveJpeg, 0.6,
                    Escape},
        DamagedCase{"PngSixtyPercent", "cut.png", Png, 0.6, Escape},
        // The box opens under the pointer: the click and the move start on it.
        DamagedCase{"JpegCutShortClick", "cut.jpg", Jpeg, 0.4,
                    [](XDisplay& d) {
                      d.MovePointer(W / 2, H / 2);
                      d.Click(1);
                    }},
        DamagedCase{"JpegCutShortPointerMove", "cut.jpg", Jpeg, 0.4,
                    [](XDisplay& d) {
                      d.MovePointer(W / 2, H / 2);
                      d.MovePointer(W / 2 + 20, H / 2 + 20);
                    }}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A list of 2^20 entries whose files are all missing but the last: looking
// for the next photo tests every entry, which takes seconds. The show
// answers meanwhile: at the start, and after N while a picture moves.
TEST_F(ShowResilienceTest, HugeListOfMissingFilesKeepsTheShowAnswering) {
  const TestPicture picture{W + 200, H, 1};
  const std::string good = home.Root() + "/pictures/a.bmp";
  picture.WriteBmp(good);
  {
    std::ofstream list(home.Root() + "/list.txt", std::ios::binary);
    // Short names: the list stays well within the list file's size limit
    // (64 MiB) however long the test's temporary folder is.
    const std::string missing = "/qv-missing/";
    for (int i = 0; i < (1 << 20) - 1; ++i) list << missing << i << ".jpg\r\n";
    list << good << "\r\n";
  }
  fs::create_directories(home.Root() + "/data/Quindle/Vorlune Screen Saver");
  fs::rename(home.Root() + "/list.txt",
             home.Root() + "/data/Quindle/Vorlune Screen Saver/FileList.txt");
  home.WriteSettings({{"ShowQuindleInfo", "False"},
                      {"DisplayInSequence", "True"},
                      {"UpdateFrequency", "0"},
                      {"StretchMode", "0"},
                      {"Speed", "1000"}});

  // At the start, while the first photo is looked for.
  StartShow();
  display->Key("Escape");
  EXPECT_TRUE(EndsWithinASecond()) << "a key did not end the show while it looked for a photo";

  // After N, while the next one is looked for and the first one moves.
  StartShow();
  EXPECT_GE(WaitForWholeFrame(*display, picture, 0, 0, W, H), 0) << "the photo never showed";
  display->Key("n");
  std::this_thread::sleep_for(200ms);
  display->Key("Escape");
  EXPECT_TRUE(EndsWithinASecond()) << "a key did not end the show after N";
}

}  // namespace
}  // namespace qv::test
