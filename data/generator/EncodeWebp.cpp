// WebP through libwebp: lossless or lossy, with or without alpha.
#include <webp/encode.h>

#include <stdexcept>

#include "Encoders.h"

namespace qvgen {

// A negative quality takes the lossless encoder; otherwise quality goes to libwebp's lossy encoder
// as a float.
Bytes EncodeWebp(const RgbImage& image, int quality, const AlphaPlane* alpha) {
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  if (alpha) {
    // libwebp takes alpha interleaved, so RGB and the alpha plane are merged into one RGBA buffer
    // with a stride of width * 4.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(image.width) * image.height * 4);
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
      for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = image.pixels[i * 3 + c];
      rgba[i * 4 + 3] = (*alpha)[i];
    }
    size = quality < 0 ? WebPEncodeLosslessRGBA(rgba.data(), image.width, image.height,
                                                image.width * 4, &out)
                       : WebPEncodeRGBA(rgba.data(), image.width, image.height, image.width * 4,
                                        static_cast<float>(quality), &out);
  } else {
    size = quality < 0 ? WebPEncodeLosslessRGB(image.pixels.data(), image.width, image.height,
                                               image.width * 3, &out)
                       : WebPEncodeRGB(image.pixels.data(), image.width, image.height,
                                       image.width * 3, static_cast<float>(quality), &out);
  }
  // A size of zero means failure; on success the buffer libwebp allocated is copied and released
  // with WebPFree.
  if (!size || !out) throw std::runtime_error("WebP writer failed");
  Bytes result(out, out + size);
  WebPFree(out);
  return result;
}

}  // namespace qvgen
