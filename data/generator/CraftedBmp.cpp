// BMP files that ask for much: RLE8 data for a picture of 32768 x 32768
// (3.2 GB), written as runs of 255 pixels; the rest stays black.
#include "CraftedFiles.h"

namespace qvgen {

std::vector<CraftedFile> CraftedBmpFiles() {
  const std::uint32_t side = 32768;
  Bytes runs;
  for (int i = 0; i < 131000; ++i) runs.insert(runs.end(), {255, 1});
  runs.insert(runs.end(), {0, 1});  // end of bitmap
  Bytes bmp = {'B', 'M'};
  const std::uint32_t pixelsAt = 14 + 40 + 8;
  Put32(bmp, static_cast<std::uint32_t>(pixelsAt + runs.size()));
  Put32(bmp, 0);
  Put32(bmp, pixelsAt);
  Put32(bmp, 40);
  Put32(bmp, side);
  Put32(bmp, side);
  Put16(bmp, 1);
  Put16(bmp, 8);
  Put32(bmp, 1);  // RLE8
  Put32(bmp, static_cast<std::uint32_t>(runs.size()));
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 2);
  Put32(bmp, 0);
  bmp.insert(bmp.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  bmp.insert(bmp.end(), runs.begin(), runs.end());
  return {{"bmp-rle8-32768.bmp", bmp, "RLE8 32768 x 32768 (3.2 GB)"}};
}

}  // namespace qvgen
