// A JPEG 2000 code stream written by hand: the main header, one tile and
// empty packets. Big-endian fields throughout.
#include "Crafted.h"

namespace qvgen {
namespace {

void Big16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Big32(Bytes& b, std::uint32_t v) {
  Big16(b, v >> 16);
  Big16(b, v & 0xFFFF);
}
void Marker(Bytes& b, unsigned marker) { Big16(b, marker); }
void Box(Bytes& out, const char* type, const Bytes& content) {
  Big32(out, static_cast<std::uint32_t>(8 + content.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), content.begin(), content.end());
}

constexpr int kLevels = 5;

}  // namespace

Bytes CraftJpeg2000(std::uint32_t width, std::uint32_t height, int components, bool boxed,
                    std::size_t padTo) {
  Bytes cs;
  Marker(cs, 0xFF4F);  // SOC
  Marker(cs, 0xFF51);  // SIZ
  Big16(cs, 38 + 3 * components);
  Big16(cs, 0);  // capabilities
  for (std::uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) Big32(cs, v);
  Big16(cs, static_cast<unsigned>(components));
  for (int c = 0; c < components; ++c) {
    cs.push_back(7);  // 8 bits, unsigned
    cs.push_back(1);
    cs.push_back(1);
  }
  Marker(cs, 0xFF52);  // COD: LRCP, one layer, reversible 5/3, 64 x 64 blocks
  Big16(cs, 12);
  cs.push_back(0);
  cs.push_back(0);
  Big16(cs, 1);
  cs.push_back(components >= 3 ? 1 : 0);
  cs.push_back(kLevels);
  cs.push_back(4);
  cs.push_back(4);
  cs.push_back(0);
  cs.push_back(1);
  Marker(cs, 0xFF5C);  // QCD: no quantisation, two guard bits
  Big16(cs, 3 + 1 + 3 * kLevels);
  cs.push_back(0x40);
  cs.push_back(8 << 3);
  for (int l = 0; l < kLevels; ++l) {
    cs.push_back(9 << 3);
    cs.push_back(9 << 3);
    cs.push_back(10 << 3);
  }
  if (padTo > cs.size() + 64) {
    const std::size_t text = std::min<std::size_t>(padTo - cs.size() - 64, 65000);
    Marker(cs, 0xFF64);  // COM, Latin text
    Big16(cs, static_cast<unsigned>(4 + text));
    Big16(cs, 1);
    cs.insert(cs.end(), text, ' ');
  }
  // One tile part: every packet (one per resolution and component, one
  // layer, one precinct) is empty, a single zero byte.
  const std::size_t packets = static_cast<std::size_t>(kLevels + 1) * components;
  Marker(cs, 0xFF90);  // SOT
  Big16(cs, 10);
  Big16(cs, 0);
  Big32(cs, static_cast<std::uint32_t>(12 + 2 + packets));
  cs.push_back(0);
  cs.push_back(1);
  Marker(cs, 0xFF93);  // SOD
  cs.insert(cs.end(), packets, 0);
  Marker(cs, 0xFFD9);  // EOC
  if (!boxed) return cs;

  Bytes out = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
  Box(out, "ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
  Bytes ihdr;
  Big32(ihdr, height);
  Big32(ihdr, width);
  Big16(ihdr, static_cast<unsigned>(components));
  ihdr.insert(ihdr.end(), {7, 7, 0, 0});
  Bytes colr = {1, 0, 0};
  Big32(colr, components >= 3 ? 16 : 17);  // sRGB or grey
  Bytes header;
  Box(header, "ihdr", ihdr);
  Box(header, "colr", colr);
  Box(out, "jp2h", header);
  Box(out, "jp2c", cs);
  return out;
}

}  // namespace qvgen
