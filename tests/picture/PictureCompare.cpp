// The comparison helpers of PictureFiles.h, which need no files and build
// on every system.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PictureFiles.h"

namespace qvtest {

// Converts between TIEBitmap and the generator's RgbImage by copying each row of width * 3 bytes,
// and measures how far two RgbImages differ byte by byte. ToImage reads every row through
// ScanLine, which on a freshly loaded bitmap is the call that makes the pixels available.
qvgen::RgbImage ToImage(const qv::TIEBitmap& bitmap) {
  qvgen::RgbImage img(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(img.row(y), bitmap.ScanLine(y), static_cast<std::size_t>(bitmap.Width()) * 3);
  return img;
}

void FromImage(const qvgen::RgbImage& image, qv::TIEBitmap& bitmap) {
  // Allocate gives the bitmap the image's size in 24-bit RGB, so each row taken from ScanLine has
  // room for width * 3 bytes.
  bitmap.Allocate(image.width, image.height, qv::TIEPixelFormat::ie24RGB);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(bitmap.ScanLine(y), image.row(y), static_cast<std::size_t>(image.width) * 3);
}

Difference Compare(const qvgen::RgbImage& a, const qvgen::RgbImage& b) {
  Difference d;
  double sum = 0;
  // Walks only the shorter buffer; the mean divides by a's length, so a sum of 30 over 10 bytes
  // gives 3.0.
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    int diff = std::abs(a.pixels[i] - b.pixels[i]);
    d.max = std::max(d.max, diff);
    sum += diff;
  }
  // An empty first image gives a mean of 0 instead of dividing by zero.
  d.mean = a.pixels.empty() ? 0 : sum / static_cast<double>(a.pixels.size());
  return d;
}

}  // namespace qvtest
