#include "PictureFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/picture/ImageEnIO.h"

namespace qvtest {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qv-picture-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  FPath = templ;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TempFolder::Write(const std::string& name, const qvgen::Bytes& bytes) const {
  std::string path = FPath + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

qvgen::RgbImage ToImage(const qv::TIEBitmap& bitmap) {
  qvgen::RgbImage img(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(img.row(y), bitmap.ScanLine(y), static_cast<std::size_t>(bitmap.Width()) * 3);
  return img;
}

void FromImage(const qvgen::RgbImage& image, qv::TIEBitmap& bitmap) {
  bitmap.Allocate(image.width, image.height, qv::TIEPixelFormat::ie24RGB);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(bitmap.ScanLine(y), image.row(y), static_cast<std::size_t>(image.width) * 3);
}

Difference Compare(const qvgen::RgbImage& a, const qvgen::RgbImage& b) {
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    int diff = std::abs(a.pixels[i] - b.pixels[i]);
    d.max = std::max(d.max, diff);
    sum += diff;
  }
  d.mean = a.pixels.empty() ? 0 : sum / static_cast<double>(a.pixels.size());
  return d;
}

void Load(const std::string& path, qv::TIEBitmap& bitmap) {
  qv::TImageEnIO io;
  io.AttachedIEBitmap(&bitmap);
  io.LoadFromFileW(qv::AnsiToWide(path));
}

}  // namespace qvtest
