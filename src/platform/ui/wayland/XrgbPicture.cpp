/*
 * Converts an RGB picture into XRGB words once per content id, with each row's first columns
 * repeated after its last so a window that runs past the right edge is one straight run. Hold
 * rebuilds only for a new id; Drop frees it.
 */
#include "platform/ui/wayland/XrgbPicture.h"

#include <algorithm>
#include <new>

namespace qv::ui::wayland {

void XrgbPicture::Drop() {
  FPixels.reset();
  FContentId = 0;
  FWidth = FHeight = 0;
}

bool XrgbPicture::Hold(std::uint64_t contentId, const std::uint8_t* pixels, std::size_t rowBytes,
                       int width, int height, int extra) {
  if (FPixels && contentId == FContentId) return true;
  Drop();
  // Clamping keeps the repeat within the row: width 1000 with extra 1200 gives total 2000.
  extra = std::clamp(extra, 0, width);
  const int total = width + extra;
  const std::size_t count = static_cast<std::size_t>(total) * static_cast<std::size_t>(height);
  // Drop already ran, so on a false result nothing is held.
  if (width <= 0 || height <= 0 || count * 4 > kMostBytes) return false;
  std::unique_ptr<std::uint32_t[]> made(new (std::nothrow) std::uint32_t[count]);
  if (!made) return false;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels + rowBytes * static_cast<std::size_t>(y);
    std::uint32_t* out = made.get() + static_cast<std::size_t>(total) * y;
    for (int x = 0; x < width; ++x, in += 3)
      out[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    // Repeats this row's first `extra` converted pixels after column `width`.
    std::copy(out, out + extra, out + width);
  }
  FPixels = std::move(made);
  FContentId = contentId;
  FWidth = total;
  FHeight = height;
  return true;
}

}  // namespace qv::ui::wayland
