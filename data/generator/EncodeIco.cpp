// Windows icon files: one entry per picture, 32-bit colour with an opaque
// alpha channel. Pictures of up to 255 pixels a side are stored as bitmaps
// (bottom-up rows and the all-clear AND mask an icon bitmap needs), larger
// ones as PNG, as the system reads them.
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

Bytes IconBitmap(const RgbImage& image) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(image.width));
  Put32(b, static_cast<std::uint32_t>(image.height * 2));  // colour and mask together
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 0);  // BI_RGB
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += 3) {
      b.insert(b.end(), {p[2], p[1], p[0], 255});
    }
  }
  const std::size_t maskRow = static_cast<std::size_t>((image.width + 31) / 32) * 4;
  b.insert(b.end(), maskRow * static_cast<std::size_t>(image.height), 0);
  return b;
}

}  // namespace

Bytes EncodeIco(const std::vector<RgbImage>& images) {
  if (images.empty() || images.size() > 64) throw std::runtime_error("an icon holds 1 to 64 pictures");
  std::vector<Bytes> data;
  for (const RgbImage& image : images) {
    if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256)
      throw std::runtime_error("icon pictures are 1 to 256 pixels a side");
    data.push_back(image.width == 256 || image.height == 256 ? EncodePng(image)
                                                             : IconBitmap(image));
  }
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);  // icon
  Put16(b, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    b.push_back(static_cast<std::uint8_t>(images[i].width & 0xFF));  // 0 stands for 256
    b.push_back(static_cast<std::uint8_t>(images[i].height & 0xFF));
    b.push_back(0);  // no palette
    b.push_back(0);
    Put16(b, 1);   // planes
    Put16(b, 32);  // bits per pixel
    Put32(b, static_cast<std::uint32_t>(data[i].size()));
    Put32(b, offset);
    offset += static_cast<std::uint32_t>(data[i].size());
  }
  for (const Bytes& d : data) b.insert(b.end(), d.begin(), d.end());
  return b;
}

}  // namespace qvgen
