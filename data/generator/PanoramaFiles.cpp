// The panorama fixtures: the same column-coded circle in every format that
// keeps XMP, and a sphere.
#include "XmpEmbedding.h"

namespace qvgen {

RgbImage ColumnCodedPicture(int width, int height, int id) {
  RgbImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x % 256);
      p[1] = static_cast<std::uint8_t>(16 * (x / 256 % 16) + id);
      p[2] = static_cast<std::uint8_t>(y % 256);
    }
  return image;
}

std::vector<PanoramaFile> PanoramaFiles() {
  std::vector<PanoramaFile> files;
  GPanoFields circle;
  circle.fullWidth = 400;
  circle.fullHeight = 200;
  circle.croppedWidth = 400;
  circle.croppedHeight = 100;
  circle.croppedTop = 50;
  const RgbImage strip = ColumnCodedPicture(400, 100, 1);
  bool asElements = false;
  for (const char* ext : {"jpg", "png", "webp", "tif", "heic", "avif", "jxl"}) {
    const std::string name = std::string("circle.") + ext;
    const std::string e = ext;
    asElements = !asElements;
    files.push_back({name, EncodeWithXmp(strip, name, GPanoPacket(circle, asElements)), strip,
                     circle, e == "png" || e == "webp" || e == "tif" || e == "jxl"});
  }
  GPanoFields sphere = circle;
  sphere.croppedHeight = 200;
  sphere.croppedTop = 0;
  const RgbImage whole = ColumnCodedPicture(400, 200, 2);
  files.push_back({"sphere.jpg", EncodeWithXmp(whole, "sphere.jpg", GPanoPacket(sphere)), whole,
                   sphere, false});
  return files;
}

}  // namespace qvgen
