#include "Damage.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace qvgen {
namespace {

void Put32Be(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

Bytes Huge(Bytes b) {
  const std::size_t n = b.size();
  if (n > 4 && b[0] == 0xFF && b[1] == 0xD8) {
    // The frame header: FF C0..C2, length, precision, height, width.
    for (std::size_t i = 2; i + 8 < n; ++i)
      if (b[i] == 0xFF && b[i + 1] >= 0xC0 && b[i + 1] <= 0xC2) {
        b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] = 0xFF;
        return b;
      }
  } else if (n > 33 && b[0] == 0x89 && b[1] == 'P') {
    Put32Be(b, 16, 0x7FFFFFF0u);
    Put32Be(b, 20, 0x7FFFFFF0u);
    // Keep the chunk's checksum right, so the size itself is what fails.
    Put32Be(b, 29, static_cast<std::uint32_t>(crc32(0, b.data() + 12, 17)));
    return b;
  } else if (n > 13 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
    b[6] = b[7] = b[8] = b[9] = 0xFF;
    return b;
  } else if (n > 26 && b[0] == 'B' && b[1] == 'M') {
    b[18] = b[19] = b[20] = 0xFF;
    b[21] = 0x7F;
    b[22] = b[23] = b[24] = 0xFF;
    b[25] = 0x7F;
    return b;
  } else if (n > 12 && b[4] == 'f' && b[5] == 't' && b[6] == 'y' && b[7] == 'p') {
    // HEIF: every size property (ispe) claims 50000 x 50000.
    bool found = false;
    for (std::size_t i = 4; i + 16 <= n; ++i)
      if (b[i] == 'i' && b[i + 1] == 's' && b[i + 2] == 'p' && b[i + 3] == 'e') {
        Put32Be(b, i + 8, 50000);
        Put32Be(b, i + 12, 50000);
        found = true;
      }
    if (found) return b;
  } else if (n > 2 && b[0] == 0xFF && b[1] == 0x0A) {
    // A JPEG XL code stream: a new size header of 20000 x 20000 and default
    // metadata in front of the old stream's bytes.
    Bytes out = {0xFF, 0x0A};
    std::uint64_t bits = 0;
    int count = 0;
    auto put = [&](std::uint64_t v, int width) {
      bits |= v << count;
      count += width;
    };
    put(0, 1);       // not small
    put(2, 2);       // height: 18 bits
    put(19999, 18);  // height - 1
    put(0, 3);       // no ratio: a width follows
    put(2, 2);       // width: 18 bits
    put(19999, 18);  // width - 1
    put(1, 1);       // all metadata default
    for (int i = 0; i < count; i += 8) out.push_back(static_cast<std::uint8_t>(bits >> i));
    out.insert(out.end(), b.begin() + 2, b.end());
    return out;
  }
  throw std::runtime_error("no size field known for this format");
}

}  // namespace

std::vector<std::string> DamageKinds() { return {"truncate", "corrupt", "huge", "empty"}; }

Bytes Damaged(const Bytes& file, const std::string& kind) {
  if (kind == "truncate")
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
  if (kind == "empty") return Bytes();
  if (kind == "huge") return Huge(file);
  if (kind == "corrupt") {
    Bytes b = file;
    std::uint32_t seed = 0xC0FFEEu;
    for (std::size_t i = b.size() / 4; i < b.size() && i < b.size() / 4 + 64; ++i) {
      seed = seed * 1664525u + 1013904223u;
      b[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
  }
  throw std::invalid_argument("unknown damage: " + kind);
}

}  // namespace qvgen
