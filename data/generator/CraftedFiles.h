// Small files whose headers or side chunks ask a decoder for huge memory:
// the loader's limits are tested and benchmarked with them. Each is a few
// kilobytes to a few hundred, written without the format's library where
// the library would refuse to write such a file.
#pragma once
#include <string>
#include <vector>

#include "Encoders.h"

namespace qvgen {

struct CraftedFile {
  std::string fileName;  // its extension picks the decoder
  Bytes bytes;
  std::string claim;  // what it asks for, in a few words
  int stretchMode = 2;  // the show's stretching for the benchmark's row
};

std::vector<CraftedFile> CraftedPngFiles();
std::vector<CraftedFile> CraftedTiffFiles();
std::vector<CraftedFile> CraftedGifFiles();
std::vector<CraftedFile> CraftedBmpFiles();

// Big-endian fields, as PNG and GIF's neighbours store them.
inline void PutBe32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace qvgen
