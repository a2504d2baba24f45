// The panorama fixtures: the same column-coded circle in every format that
// keeps XMP, and a sphere.
#include "XmpEmbedding.h"

#include <algorithm>
#include <cmath>

namespace qvgen {

// Encodes the column in red and green and the row in blue: x = 300 with id 1 gives red 44 and
// green 16 * 1 + 1 = 17. Columns up to 4095 stay distinct, and with id below 16 it sits alone in
// green's low nibble, so each pixel's origin can be read back.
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
  // A 400 x 100 strip 50 rows down in a 400 x 200 panorama leaves 50 rows empty above and below.
  circle.croppedHeight = 100;
  circle.croppedTop = 50;
  const RgbImage strip = ColumnCodedPicture(400, 100, 1);
  bool asElements = false;
  for (const char* ext : {"jpg", "png", "webp", "tif", "heic", "avif", "jxl"}) {
    const std::string name = std::string("circle.") + ext;
    const std::string e = ext;
    // Alternates per format, starting true for jpg, so the GPano fields are written as elements in
    // jpg, webp, heic and jxl and the other way in the rest.
    asElements = !asElements;
    files.push_back({name, EncodeWithXmp(strip, name, GPanoPacket(circle, asElements)), strip,
                     circle, e == "png" || e == "webp" || e == "tif" || e == "jxl"});
  }
  // The sphere's crop covers the whole panorama, and id 2 in green tells its pixels from the
  // circle's.
  GPanoFields sphere = circle;
  sphere.croppedHeight = 200;
  sphere.croppedTop = 0;
  const RgbImage whole = ColumnCodedPicture(400, 200, 2);
  files.push_back({"sphere.jpg", EncodeWithXmp(whole, "sphere.jpg", GPanoPacket(sphere)), whole,
                   sphere, false});
  return files;
}

RgbImage CircleLandscape(int width, int height) {
  RgbImage image(width, height);
  const double pi = 3.14159265358979323846;
  // Sums of sines whose periods divide the width: the ridges are periodic.
  auto ridge = [&](int x, double base, double amplitude, int seed) {
    double y = base;
    for (int k = 1; k <= 5; ++k)
      y += amplitude / k * std::sin(2 * pi * k * (seed + 1) * x / width + seed * 1.7 + k * 0.9);
    return y * height;
  };
  // Integer arithmetic: a height of 200 puts the lake's surface at row 124.
  const int horizon = height * 62 / 100;
  for (int x = 0; x < width; ++x) {
    const double far = ridge(x, 0.42, 0.06, 1), near = ridge(x, 0.55, 0.05, 2);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* p = image.row(y) + x * 3;
      const double t = static_cast<double>(y) / height;
      double r = 90 + 120 * t, g = 140 + 90 * t, b = 230 - 20 * t;  // sky
      // Each layer overwrites the one before, so the lake and then the red join win over the
      // hills.
      if (y >= far) r = 95, g = 110, b = 150;                        // far hills
      if (y >= near) r = 50, g = 100 - 30 * (y - near) / height, b = 55;  // near hills
      if (y >= horizon) {  // the lake mirrors the sky, darker
        const double depth = static_cast<double>(y - horizon) / (height - horizon);
        r = 40 + 40 * (1 - depth), g = 80 + 50 * (1 - depth), b = 120 + 60 * (1 - depth);
        // Forty ripple periods across the width keep the lake periodic too.
        r += 10 * std::sin(2 * pi * 40 * x / width + y * 0.5);
      }
      // Columns 0 and 1 are painted solid red to mark where the panorama's ends meet.
      if (x <= 1) r = 230, g = 30, b = 30;  // the join
      p[0] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
    }
  }
  return image;
}

}  // namespace qvgen
