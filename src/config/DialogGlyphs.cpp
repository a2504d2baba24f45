#include "config/DialogGlyphs.h"

#include <vector>

namespace qv {

namespace {
#include "DialogGlyphs.inc"
}  // namespace

void AddDialogGlyphs(TImageList& images) {
  constexpr int kDrawn = 16;
  const int size = images.Width();
  for (const auto& pixels : kDialogGlyphPixels) {
    TBitmap image(size, size);
    std::vector<bool> opaque(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The drawn pixel this one lies in (nearest: the glyphs stay crisp).
        const unsigned char* p = pixels + ((y * kDrawn / size) * kDrawn + x * kDrawn / size) * 4;
        image.Pixel(x, y, RGB(p[0], p[1], p[2]));
        opaque[static_cast<size_t>(y) * size + x] = p[3] != 0;
      }
    images.AddWithMask(image, opaque);
  }
}

}  // namespace qv
