#include "config/DialogGlyphs.h"

#include <vector>

namespace qv {

namespace {
#include "DialogGlyphs.inc"
}  // namespace

void AddDialogGlyphs(TImageList& images) {
  for (const auto& pixels : kDialogGlyphPixels) {
    TBitmap image(16, 16);
    std::vector<bool> opaque(16 * 16);
    for (int i = 0; i < 16 * 16; ++i) {
      const unsigned char* p = pixels + i * 4;
      image.Pixel(i % 16, i / 16, RGB(p[0], p[1], p[2]));
      opaque[static_cast<size_t>(i)] = p[3] != 0;
    }
    images.AddWithMask(image, opaque);
  }
}

}  // namespace qv
