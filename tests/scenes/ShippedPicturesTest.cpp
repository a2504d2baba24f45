// The shipped pictures as the build wrote them: each one is read back with
// the program's own picture reader and matches the scene it was rendered
// from, exactly for the lossless formats and closely for JPEG and the
// 256-colour GIF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Scenes.h"
#include "platform/picture/ImageEnIO.h"

namespace qvgen {
namespace {

const std::string kShippedFolder = std::string(QV_BUILD_DIR) + "/share/quindle-vorlune/";

struct Difference {
  int maxAbs = 0;           // largest difference of one channel of one pixel
  double blockMeanAbs = 0;  // mean difference of the averages of 8 x 8 blocks
};

// Dithering moves single pixels far but keeps the average of a small area,
// so lossy formats are compared by the averages of blocks.
Difference Compare(const qv::TIEBitmap& loaded, const RgbImage& rendered) {
  constexpr int kBlock = 8;
  const int bw = rendered.width / kBlock, bh = rendered.height / kBlock;
  std::vector<double> sums(static_cast<size_t>(bw) * bh * 3, 0.0);
  Difference d;
  for (int y = 0; y < bh * kBlock; ++y) {
    const std::uint8_t* a = loaded.ScanLine(y);
    const std::uint8_t* b = rendered.row(y);
    for (int x = 0; x < bw * kBlock; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int diff = static_cast<int>(a[x * 3 + c]) - static_cast<int>(b[x * 3 + c]);
        d.maxAbs = std::max(d.maxAbs, std::abs(diff));
        sums[(static_cast<size_t>(y / kBlock) * bw + x / kBlock) * 3 + c] += diff;
      }
    }
  }
  double total = 0;
  for (double s : sums) total += std::fabs(s) / (kBlock * kBlock);
  d.blockMeanAbs = sums.empty() ? 0 : total / static_cast<double>(sums.size());
  return d;
}

TEST(ShippedPicturesTest, ReadBackWithTheProgramsReaderTheyShowTheirScenes) {
  for (const ShippedPicture& p : ShippedPictures()) {
    SCOPED_TRACE(p.fileName);
    qv::TIEBitmap bitmap;
    qv::TImageEnIO io;
    io.AttachedIEBitmap(&bitmap);
    ASSERT_NO_THROW(io.LoadFromFileW(qv::AnsiToWide(kShippedFolder + p.fileName)));
    ASSERT_EQ(bitmap.Width(), p.width);
    ASSERT_EQ(bitmap.Height(), p.height);
    ASSERT_EQ(bitmap.PixelFormat(), qv::TIEPixelFormat::ie24RGB);

    const Difference d = Compare(bitmap, RenderScene(p.scene, p.width, p.height));
    const std::string ext = p.fileName.substr(p.fileName.rfind('.'));
    if (ext == ".png" || ext == ".bmp") {
      EXPECT_EQ(d.maxAbs, 0);
    } else {
      // Lossy: JPEG's rounding, or the GIF's dithered palette of 256 colours.
      EXPECT_LT(d.blockMeanAbs, 3.0);
    }
  }
}

}  // namespace
}  // namespace qvgen
