// Test helpers: a private temporary folder, files in it, and pictures
// compared with the generator's.
#pragma once
#include <string>

#include "Encoders.h"
#include "platform/picture/IEBitmap.h"

namespace qvtest {

// A fresh folder below $TMPDIR (or /tmp), removed with its files at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return FPath; }
  std::string Write(const std::string& name, const qvgen::Bytes& bytes) const;

 private:
  std::string FPath;
};

qvgen::RgbImage ToImage(const qv::TIEBitmap& bitmap);
void FromImage(const qvgen::RgbImage& image, qv::TIEBitmap& bitmap);

struct Difference {
  int max = 0;
  double mean = 0;
};
// Sizes must match (checked by the caller).
Difference Compare(const qvgen::RgbImage& a, const qvgen::RgbImage& b);

// Loads through TImageEnIO (the wide name made from the 8-bit one).
void Load(const std::string& path, qv::TIEBitmap& bitmap);

}  // namespace qvtest
