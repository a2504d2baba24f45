// WebP through libwebp (still pictures; an animation's first frame is not
// read by this decoder and fails cleanly).
#include <webp/decode.h>

#include "platform/picture/PictureDecoders.h"

namespace qv {

std::unique_ptr<TPictureSource> OpenWebpPicture(const TPictureBytes& bytes) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes->data(), bytes->size(), &features) != VP8_STATUS_OK)
    throw EIEError("Damaged WebP file: bad header");
  if (features.has_animation) throw EIEError("Animated WebP files are not supported");
  const int w = features.width, h = features.height;
  CheckedPictureBytes(w, h, 4);
  auto rgba = AllocatePicture(w, h, 4);
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  if (!WebPDecodeRGBAInto(bytes->data(), bytes->size(), rgba.get(), stride * h,
                          static_cast<int>(stride)))
    throw EIEError("Damaged WebP file: cannot decode");
  // Compose in place: each RGB row start lies before its RGBA source.
  ComposeOverBlack(rgba.get(), rgba.get(), static_cast<std::size_t>(w) * h);
  return std::make_unique<TBufferSource>(w, h, std::move(rgba));
}

}  // namespace qv
