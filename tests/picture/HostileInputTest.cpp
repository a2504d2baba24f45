// Small files whose headers or side chunks ask the decoders for gigabytes,
// each prepared as the show does on a 1080-pixel-high screen: the result is
// a shown picture or a clear error that names the file and the limit met,
// and the process never comes near the memory the file asks for. A program
// of its own, so that the peak memory measured is these files' alone.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "CraftedFiles.h"
#include "PictureFiles.h"
#include "platform/picture/ImageEnIO.h"
#include "platform/picture/ImageEnProc.h"

namespace qv {
namespace {

constexpr int kScreenHeight = 1080;
// The goal for any file whatever its header declares; the files ask for
// 0.5 to 3.6 GB.
constexpr long kPeakLimitMb = 512;

enum class TMode { kFast, kNone };
enum class TOutcome { kShown, kOverTheLimit, kDamaged, kFileTooLarge };

long PeakMb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Loads and fits the picture as the show's preparation does.
void Prepare(const std::string& path, TMode mode, TIEBitmap& b) {
  qvtest::Load(path, b);
  if (mode == TMode::kFast) {
    TImageEnProc proc;
    proc.AttachedIEBitmap(&b);
    proc.Resample(-1, kScreenHeight, TResampleFilter::rfFastLinear);
  } else {
    b.Resize(b.Width(), kScreenHeight, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
  }
}

struct TCase {
  const char* file;
  TMode mode;
  TOutcome outcome;
  const char* says;  // a part of the message (the sizes, in pixels), or of nothing
};

const TCase kCases[] = {
    {"png-splt-1900mb.png", TMode::kFast, TOutcome::kDamaged, "PNG data ended early"},
    {"png-interlaced-30000.png", TMode::kFast, TOutcome::kOverTheLimit, "30000 x 30000 pixels"},
    {"png-65536x45.png", TMode::kFast, TOutcome::kOverTheLimit, "1572864 x 1080 pixels"},
    {"png-65536x45.png", TMode::kNone, TOutcome::kShown, ""},
    {"png-349000x1.png", TMode::kNone, TOutcome::kOverTheLimit, "349000 x 1080 pixels"},
    {"png-1048576x1.png", TMode::kNone, TOutcome::kOverTheLimit, "1048576 x 1080 pixels"},
    {"tiff-g4-30000.tif", TMode::kFast, TOutcome::kOverTheLimit, "30000 x 30000 pixels"},
    {"tiff-64m-strips.tif", TMode::kFast, TOutcome::kDamaged, "Damaged TIFF file"},
    {"gif-screen-65535x16384.gif", TMode::kFast, TOutcome::kOverTheLimit, "65535 x 16384 pixels"},
    {"gif-comment-1mb.gif", TMode::kFast, TOutcome::kShown, ""},
    {"gif-comment-1mb.gif", TMode::kNone, TOutcome::kShown, ""},
    {"bmp-rle8-32768.bmp", TMode::kNone, TOutcome::kOverTheLimit, "32768 x 32768 pixels"},
    {"sparse-3gb.bmp", TMode::kNone, TOutcome::kFileTooLarge, "3221225472 bytes"},
    {"sparse-3gb.jpg", TMode::kFast, TOutcome::kFileTooLarge, "3221225472 bytes"},
};

TEST(HostileInput, CraftedFilesAreShownOrRefusedClearlyWithinTheMemoryGoal) {
  qvtest::TempFolder dir;
  for (const auto& list : {qvgen::CraftedPngFiles(), qvgen::CraftedTiffFiles(),
                           qvgen::CraftedGifFiles(), qvgen::CraftedBmpFiles()})
    for (const qvgen::CraftedFile& f : list) dir.Write(f.fileName, f.bytes);
  // 3 GiB that take no room on the disk: a bitmap header in front of
  // zeros, and zeros named like a JPEG.
  qvgen::Bytes header = {'B', 'M'};
  qvgen::Put32(header, 0);
  qvgen::Put32(header, 0);
  qvgen::Put32(header, 54);
  for (std::uint32_t v : {40u, 30000u, 30000u}) qvgen::Put32(header, v);
  qvgen::Put16(header, 1);
  qvgen::Put16(header, 24);
  for (const char* name : {"sparse-3gb.bmp", "sparse-3gb.jpg"}) {
    const std::string path = dir.Write(name, std::string(name).ends_with(".bmp") ? header
                                                                                : qvgen::Bytes{});
    std::filesystem::resize_file(path, std::uintmax_t{3} << 30);
  }

  for (const TCase& c : kCases) {
    const std::string path = dir.Path() + "/" + c.file;
    SCOPED_TRACE(std::string(c.file) + (c.mode == TMode::kFast ? " stretched" : " unstretched"));
    TIEBitmap b;
    try {
      Prepare(path, c.mode, b);
      EXPECT_EQ(c.outcome, TOutcome::kShown) << "no error";
      EXPECT_EQ(b.Height(), kScreenHeight);
    } catch (const EIEError& e) {
      const String& m = e.Message();
      EXPECT_NE(c.outcome, TOutcome::kShown) << m;
      EXPECT_NE(m.find("\"" + path + "\""), String::npos) << m;
      EXPECT_NE(m.find(c.says), String::npos) << m;
      if (c.outcome == TOutcome::kOverTheLimit) {
        EXPECT_TRUE(m.find("pixels the picture engine holds at once") != String::npos ||
                    m.find("each side holds 1 to 1048576 pixels") != String::npos)
            << m;
      }
    }
    EXPECT_LE(PeakMb(), kPeakLimitMb) << "MB at the peak";
  }
}

}  // namespace
}  // namespace qv
