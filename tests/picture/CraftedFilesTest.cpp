// Small crafted files whose headers ask for huge pictures (data/generator's
// crafted files), each fitted to a 1080-row screen as the show does: the
// picture is shown, or refused with the engine's clear error naming the
// file and the limit in pixels, and either way the load and fit stay within
// the memory a show may take. Each case runs in a child process of its own,
// whose peak resident size is measured from its start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "Crafted.h"
#include "Patterns.h"
#include "PictureFiles.h"
#include "platform/picture/ImageEnProc.h"

namespace qv {
namespace {

constexpr int kScreenHeight = 1080;
// What a show on a 1920 x 1080 screen may take in all; the child's own
// growth is measured, so the program's other memory comes on top in a
// show (the benchmark bench/bombs measures the whole process).
// Under AddressSanitizer freed blocks wait in its quarantine (256 MB by
// default) before they are reused, which the peak then holds too.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakGrowthKiB = (448 + 256) * 1024;
#else
constexpr long kPeakGrowthKiB = 448 * 1024;
#endif

enum class Outcome { kShown, kRefused };

struct Case {
  const char* file;
  int stretchMode;  // 0: canvas to the screen's height, 2: resampled to it
  Outcome expected;
  int middle = 128;  // a shown picture's red in the middle of the screen
};

long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// In the child: load and fit; writes "<outcome> <growth KiB> <height>
// <message>" to fd.
void RunCase(const std::string& path, int stretchMode, int fd) {
  const long before = PeakKiB();
  std::string result;
  try {
    TIEBitmap picture;
    qvtest::Load(path, picture);
    if (stretchMode == 2) {
      TImageEnProc proc;
      proc.AttachedIEBitmap(&picture);
      proc.Resample(-1, kScreenHeight, TResampleFilter::rfLanczos3);
    } else {
      picture.Resize(picture.Width(), kScreenHeight, clBlack, 0, TIEHAlign::iehCenter,
                     TIEVAlign::ievCenter);
    }
    const int middle = picture.Width() / 2;
    result = "shown " + std::to_string(PeakKiB() - before) + " " +
             std::to_string(picture.Height()) + " " +
             std::to_string(picture.ScanLine(kScreenHeight / 2)[middle * 3]);
  } catch (const EIEError& e) {
    result = "refused " + std::to_string(PeakKiB() - before) + " 0 " + e.Message();
  } catch (const std::exception& e) {
    result = std::string("crashed 0 0 ") + e.what();
  }
  (void)!write(fd, result.data(), result.size());
}

std::string RunInChild(const std::string& path, int stretchMode) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunCase(path, stretchMode, fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) out = "child ended by signal " + std::to_string(WTERMSIG(status));
  return out;
}

TEST(CraftedFiles, HugeClaimsAreShownOrRefusedWithinTheShowsMemory) {
  const Case cases[] = {
      {"jp2-10000x10000.jp2", 2, Outcome::kShown},
      {"jp2-10000x10000.jp2", 0, Outcome::kShown},
      {"j2k-grey-30000x30000.j2k", 2, Outcome::kShown},
      {"webp-lossless-16383x16383.webp", 2, Outcome::kRefused},
      {"webp-lossless-16383x16383.webp", 0, Outcome::kRefused},
      {"webp-lossless-8000x8000.webp", 2, Outcome::kShown},
      // Cheap for libjxl: shown. The canvas is black beyond its frame.
      {"jxl-canvas-8192x8192.jxl", 2, Outcome::kShown, 0},
      {"jxl-upsampled-8192x8192.jxl", 2, Outcome::kShown},
      {"jxl-reference-8192x8192.jxl", 2, Outcome::kRefused},
      {"jpeg-progressive-12000x12000.jpg", 2, Outcome::kRefused},
  };
  qvtest::TempFolder dir;
  std::map<std::string, std::string> paths;
  for (const qvgen::CraftedFile& f : qvgen::CraftedDecoderFiles())
    paths[f.fileName] = dir.Write(f.fileName, f.bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", stretch mode " + std::to_string(c.stretchMode));
    ASSERT_EQ(paths.count(c.file), 1u);
    const std::string path = paths[c.file];
    const auto start = std::chrono::steady_clock::now();
    const std::string out = RunInChild(path, c.stretchMode);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char outcome[16] = {0};
    long growth = 0;
    int height = 0, consumed = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%15s %ld %d %n", outcome, &growth, &height, &consumed), 3)
        << out;
    const std::string rest = out.substr(static_cast<std::size_t>(consumed));
    // The figures, for the record (times are not asserted: the machine's
    // load decides them).
    std::printf("  %-34s stretch %d: %-7s %7.1f MiB more at the peak, %6.2f s\n", c.file,
                c.stretchMode, outcome, static_cast<double>(growth) / 1024, seconds);
    EXPECT_LE(growth, kPeakGrowthKiB) << "KiB more at the peak; " << out;
    if (c.expected == Outcome::kShown) {
      EXPECT_STREQ(outcome, "shown") << out;
      EXPECT_EQ(height, kScreenHeight);
      EXPECT_EQ(rest, std::to_string(c.middle)) << "the crafted pictures are grey 128";
    } else {
      EXPECT_STREQ(outcome, "refused") << out;
      EXPECT_EQ(rest.rfind("Cannot read the picture \"" + path + "\": ", 0), 0u) << rest;
      EXPECT_NE(rest.find(" pixels; this one is "), std::string::npos) << rest;
    }
  }
}

// A canvas lower than the picture keeps its middle rows, and the decoders
// that can leave the others undecoded (JPEG 2000, WebP) are asked to: the
// rows must be those a whole decode gives, from an odd first row too
// (WebP crops from even rows only).
TEST(CraftedFiles, ACanvasLowerThanThePictureGetsTheMiddleRowsOfAWholeDecode) {
  qvtest::TempFolder dir;
  const qvgen::RgbImage picture = qvgen::RenderPattern("noise", 61, 37);
  const std::pair<const char*, qvgen::Bytes> files[] = {
      {"lossless.webp", qvgen::EncodeWebp(picture)},
      {"lossy.webp", qvgen::EncodeWebp(picture, 80)},
      {"boxed.jp2", qvgen::EncodeJpeg2000(picture)},
      {"stream.j2k", qvgen::EncodeJpeg2000(picture, true, 8)},
  };
  for (const auto& [name, bytes] : files) {
    const std::string path = dir.Write(name, bytes);
    for (int height : {20, 19, 1}) {
      SCOPED_TRACE(std::string(name) + ", canvas " + std::to_string(height) + " rows");
      TIEBitmap whole, cropped;
      qvtest::Load(path, whole);
      whole.ScanLine(0);  // decoded whole before the canvas is made
      whole.Resize(61, height, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
      qvtest::Load(path, cropped);
      cropped.Resize(61, height, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
      ASSERT_EQ(cropped.Height(), height);
      const qvtest::Difference d = qvtest::Compare(qvtest::ToImage(cropped), qvtest::ToImage(whole));
      EXPECT_EQ(d.max, 0);
    }
  }
}

}  // namespace
}  // namespace qv
