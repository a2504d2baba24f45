// Windows bitmaps by our own code: 1, 4, 8 bits with a palette (plain, RLE4,
// RLE8), 16 and 32 bits plain or with bit fields, 24 bits; rows bottom-up or
// top-down; OS/2 core, info, V4 and V5 headers; with or without the file
// header.
#include <algorithm>
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// Returns the index of the lowest set bit of m, for example 0x03E0 gives 5; an empty mask gives 0
// because the loop is guarded by m.
int MaskShift(std::uint32_t m) {
  int s = 0;
  while (m && !((m >> s) & 1)) ++s;
  return s;
}
// Counts the unbroken run of set bits that starts at the lowest one: 0x03E0 covers bits 5 to 9, so
// 5. An empty mask gives 0, which IntoMask treats as an absent channel.
int MaskBits(std::uint32_t m) {
  int s = MaskShift(m), n = 0;
  while (s + n < 32 && ((m >> (s + n)) & 1)) ++n;
  return n;
}
// An 8-bit value into a mask's field, rounded to its width.
std::uint32_t IntoMask(unsigned v, std::uint32_t mask) {
  const int bits = MaskBits(mask);
  if (!bits) return 0;
  // Fields of 8 bits or more get the value shifted up, leaving the low bits zero. Narrower fields
  // scale it with rounding: 200 into 5 bits gives (200 * 31 + 127) / 255 = 24.
  std::uint32_t field = bits >= 8 ? static_cast<std::uint32_t>(v) << (bits - 8)
                                  : (v * ((1u << bits) - 1) + 127) / 255;
  return (field << MaskShift(mask)) & mask;
}

// RLE8 / RLE4 for one row (bottom-up order is the caller's): runs of equal
// indexes as encoded runs, stretches of differing ones as literal runs.
void RleRow(Bytes& out, const std::uint8_t* idx, int width, bool four) {
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 255 && idx[x + run] == idx[x]) ++run;
    // Takes an encoded run when at least three indexes repeat, or when fewer than three pixels
    // remain, since a literal run needs a count of at least 3. For RLE4 the index fills both
    // nibbles, so every pixel of the run gets it.
    if (run >= 3 || width - x < 3) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(four ? static_cast<std::uint8_t>(idx[x] << 4 | idx[x]) : idx[x]);
      x += run;
      continue;
    }
    // Literal: until a run of three starts, at least 3 pixels, at most 255.
    int n = 0;
    // Grows the literal until three equal indexes start at its end; the 255 cap keeps the count
    // within one byte.
    while (x + n < width && n < 255) {
      if (x + n + 2 < width && idx[x + n] == idx[x + n + 1] && idx[x + n] == idx[x + n + 2]) break;
      ++n;
    }
    // A run of three can start one or two pixels in. The literal is then widened to 3, taking in
    // the start of that run; 3 pixels always remain here because of the test above.
    if (n < 3) n = std::min(3, width - x);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(n));
    int bytes = 0;
    // For RLE4 two indexes go in each byte, the first in the high nibble; an odd count leaves the
    // last low nibble 0.
    for (int i = 0; i < n; i += four ? 2 : 1, ++bytes) {
      if (four)
        out.push_back(
            static_cast<std::uint8_t>(idx[x + i] << 4 | (i + 1 < n ? idx[x + i + 1] : 0)));
      else
        out.push_back(idx[x + i]);
    }
    // Literal data is padded to an even byte count: 5 indexes take 5 + 1 bytes in RLE8 and 3 + 1
    // bytes in RLE4.
    if (bytes & 1) out.push_back(0);
    x += n;
  }
  out.push_back(0);  // end of line
  out.push_back(0);
}

}  // namespace

// Throws runtime_error for combinations the header cannot express: RLE outside 4 and 8 bits, bit
// fields outside 16 and 32 bits, or a 12-byte core header with compression or more than 24 bits.
Bytes EncodeBmp(const RgbImage& image, const BmpOptions& o, const AlphaPlane* alpha) {
  const int w = image.width, h = image.height;
  const bool rle = o.compression == BmpCompression::kRle;
  const bool fields = o.compression == BmpCompression::kBitFields;
  if (rle && o.bits != 4 && o.bits != 8)
    throw std::runtime_error("BMP writer: RLE needs 4 or 8 bits");
  if (fields && o.bits != 16 && o.bits != 32)
    throw std::runtime_error("BMP writer: bit fields need 16 or 32 bits");
  if (o.headerSize == 12 && (o.bits > 24 || o.compression != BmpCompression::kNone))
    throw std::runtime_error("BMP writer: the core header has no compression");

  std::vector<std::uint8_t> palette, idx;
  // Palette formats get a palette of at most 2^bits RGB triples and one index per pixel,
  // row-major.
  if (o.bits <= 8) {
    palette = ExactPalette(image, 1 << o.bits);
    idx = PaletteIndexes(image, palette);
  }
  std::uint32_t masks[4] = {o.masks[0], o.masks[1], o.masks[2], o.masks[3]};
  // Without bit fields, 16 bits is packed 5-5-5 and 32 bits 8-8-8 with no alpha. The same masks
  // drive the packing below.
  if (!fields && o.bits == 16)
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
  if (!fields && o.bits == 32)
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;

  // Pixel data.
  Bytes pixels;
  // Each row is padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, so (240 + 31)
  // / 32 * 4 = 32 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(w) * o.bits + 31) / 32) * 4;
  for (int i = 0; i < h; ++i) {
    // Bottom-up files store the picture's last row first.
    const int y = o.topDown ? i : h - 1 - i;
    const std::uint8_t* src = image.row(y);
    const std::uint8_t* row = idx.empty() ? nullptr : idx.data() + static_cast<std::size_t>(y) * w;
    if (rle) {
      RleRow(pixels, row, w, o.bits == 4);
      continue;
    }
    Bytes line(stride, 0);
    for (int x = 0; x < w; ++x) {
      switch (o.bits) {
        case 1:
          // At 1 bit the leftmost pixel goes in the most significant bit.
          line[x / 8] |= static_cast<std::uint8_t>(row[x] << (7 - x % 8));
          break;
        case 4:
          line[x / 2] |= static_cast<std::uint8_t>(row[x] << (x % 2 ? 0 : 4));
          break;
        case 8:
          line[x] = row[x];
          break;
        case 24:
          // Stored as B, G, R.
          line[x * 3] = src[x * 3 + 2];
          line[x * 3 + 1] = src[x * 3 + 1];
          line[x * 3 + 2] = src[x * 3];
          break;
        default: {
          // At 16 and 32 bits alpha comes from the plane, or is 255 without one. Fields whose mask
          // is empty add nothing. The packed value is written low byte first.
          const unsigned a = alpha ? (*alpha)[static_cast<std::size_t>(y) * w + x] : 255;
          std::uint32_t p = IntoMask(src[x * 3], masks[0]) | IntoMask(src[x * 3 + 1], masks[1]) |
                            IntoMask(src[x * 3 + 2], masks[2]) | IntoMask(a, masks[3]);
          for (int b = 0; b < o.bits / 8; ++b)
            line[x * (o.bits / 8) + b] = static_cast<std::uint8_t>(p >> (8 * b));
        }
      }
    }
    pixels.insert(pixels.end(), line.begin(), line.end());
  }
  // After the last line's end-of-line code comes the end-of-bitmap code, 0 then 1.
  if (rle) {
    pixels.push_back(0);  // end of bitmap
    pixels.push_back(1);
  }

  // Headers and palette.
  Bytes info;
  // An alpha mask outside a V4/V5 header needs the alpha-bit-fields compression.
  const std::uint32_t compression = rle      ? (o.bits == 8 ? 1 : 2)
                                    : fields ? (masks[3] && o.headerSize < 56 ? 6 : 3)
                                             : 0;
  // The compression code is 1 for RLE8, 2 for RLE4, 3 for bit fields and 6 when the alpha mask
  // sits in a header shorter than 56 bytes.
  Put32(info, static_cast<std::uint32_t>(o.headerSize));
  if (o.headerSize == 12) {
    Put16(info, static_cast<unsigned>(w));
    // A negative height marks top-down rows.
    Put16(info, static_cast<unsigned>(o.topDown ? -h : h));
    Put16(info, 1);
    Put16(info, static_cast<unsigned>(o.bits));
  } else {
    Put32(info, static_cast<std::uint32_t>(w));
    Put32(info, static_cast<std::uint32_t>(o.topDown ? -h : h));
    Put16(info, 1);
    Put16(info, static_cast<unsigned>(o.bits));
    Put32(info, compression);
    Put32(info, static_cast<std::uint32_t>(pixels.size()));
    Put32(info, 2835);  // 72 dpi
    Put32(info, 2835);
    Put32(info, static_cast<std::uint32_t>(palette.size() / 3));
    Put32(info, 0);
    // V4 and V5 headers carry the four masks themselves, zero unless bit fields are used, then the
    // colour space tag; the remaining fields are zero up to headerSize.
    if (o.headerSize >= 108) {
      for (std::uint32_t m : masks) Put32(info, fields ? m : 0);
      Put32(info, 0x73524742);  // 'sRGB'
      while (info.size() < static_cast<std::size_t>(o.headerSize)) info.push_back(0);
    }
  }
  // A 40-byte info header with bit fields is followed by the masks: three, or four when there is
  // an alpha mask.
  if (fields && o.headerSize == 40) {
    for (int i = 0; i < (masks[3] ? 4 : 3); ++i) Put32(info, masks[i]);
  }
  // Palette entries are written B, G, R, with a fourth zero byte except in the core header.
  for (std::size_t i = 0; i < palette.size(); i += 3) {
    info.push_back(palette[i + 2]);
    info.push_back(palette[i + 1]);
    info.push_back(palette[i]);
    if (o.headerSize != 12) info.push_back(0);
  }
  Bytes out;
  if (o.fileHeader) {
    // Pixel data starts after the 14-byte file header, the info header, any masks and the palette;
    // the size field adds the pixel bytes.
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size());
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(offset + pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace qvgen
