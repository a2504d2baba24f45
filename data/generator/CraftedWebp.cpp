// A lossless WebP bit stream written by hand (bits are packed from the
// least significant end of each byte).
#include "Crafted.h"

namespace qvgen {
namespace {

class TBitsLsbFirst {
 public:
  void Put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (FUsed == 0) FBytes.push_back(0);
      if ((value >> i) & 1) FBytes.back() |= static_cast<std::uint8_t>(1 << FUsed);
      FUsed = (FUsed + 1) % 8;
    }
  }
  const Bytes& Result() const { return FBytes; }

 private:
  Bytes FBytes;
  int FUsed = 0;
};

}  // namespace

Bytes CraftWebpLossless(int width, int height) {
  TBitsLsbFirst bits;
  bits.Put(0x2F, 8);  // signature
  bits.Put(static_cast<std::uint32_t>(width - 1), 14);
  bits.Put(static_cast<std::uint32_t>(height - 1), 14);
  bits.Put(0, 1);  // no alpha used
  bits.Put(0, 3);  // version
  bits.Put(0, 1);  // no transform
  bits.Put(0, 1);  // no colour cache
  bits.Put(0, 1);  // one set of prefix codes for the whole picture
  // Green, red, blue, alpha and distance: each a "simple" code of one
  // 8-bit symbol, which takes no bits to read.
  for (unsigned symbol : {128u, 128u, 128u, 255u, 0u}) {
    bits.Put(1, 1);
    bits.Put(0, 1);
    bits.Put(1, 1);
    bits.Put(symbol, 8);
  }
  Bytes data = bits.Result();
  if (data.size() % 2) data.push_back(0);
  Bytes out = {'R', 'I', 'F', 'F'};
  Put32(out, static_cast<std::uint32_t>(4 + 8 + data.size()));
  out.insert(out.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  Put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace qvgen
