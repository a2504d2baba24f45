// Windows bitmaps (.bmp, .dib), read by our own code: 1, 4, 8, 16, 24 and
// 32 bits per pixel, RLE4 and RLE8, bit fields, rows bottom-up or top-down,
// the OS/2 core header and the info headers up to version 5. Every read is
// bounds-checked against the file; pixels an RLE stream skips are black.
#include <algorithm>
#include <cstring>

#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

[[noreturn]] void BmpFail(const char* why) { throw EIEError(String("Damaged BMP file: ") + why); }

struct TBmpBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::uint32_t U32(std::size_t at) const {
    if (at > size || size - at < 4) BmpFail("header is cut short");
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
           (std::uint32_t{data[at + 3]} << 24);
  }
  std::uint16_t U16(std::size_t at) const {
    if (at > size || size - at < 2) BmpFail("header is cut short");
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
  }
};

// One colour channel of a bit-field pixel: its mask's shift and width, and
// the scale to 8 bits.
struct TChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit TChannel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  std::uint8_t Get(std::uint32_t pixel) const {
    if (!bits) return 0;
    std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    std::uint32_t max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct TBmpHeader {
  std::size_t infoAt = 0;  // where the info header starts
  std::uint32_t infoSize = 0;
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colorsUsed = 0;
  std::size_t pixelsAt = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A
  std::uint8_t palette[256][3] = {};
  int paletteSize = 0;
};

TBmpHeader ReadHeader(const TBmpBytes& in) {
  TBmpHeader h;
  std::uint32_t offBits = 0;
  if (in.size >= 2 && in.data[0] == 'B' && in.data[1] == 'M') {
    h.infoAt = 14;
    offBits = in.U32(10);
  }
  h.infoSize = in.U32(h.infoAt);
  const std::size_t at = h.infoAt;
  if (h.infoSize == 12) {
    h.width = in.U16(at + 4);
    h.height = static_cast<std::int16_t>(in.U16(at + 6));
    h.bitCount = in.U16(at + 10);
  } else if (h.infoSize >= 16 && h.infoSize <= 1024) {
    h.width = static_cast<std::int32_t>(in.U32(at + 4));
    h.height = static_cast<std::int32_t>(in.U32(at + 8));
    h.bitCount = in.U16(at + 14);
    if (h.infoSize >= 20) h.compression = in.U32(at + 16);
    if (h.infoSize >= 36) h.colorsUsed = in.U32(at + 32);
  } else {
    BmpFail("unknown header");
  }
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (h.width <= 0 || h.height <= 0) BmpFail("bad picture size");
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      BmpFail("unsupported number of bits per pixel");
  }
  if (h.compression == kRle8 && h.bitCount != 8) BmpFail("RLE8 needs 8 bits per pixel");
  if (h.compression == kRle4 && h.bitCount != 4) BmpFail("RLE4 needs 4 bits per pixel");
  if ((h.compression == kBitFields || h.compression == kAlphaBitFields) && h.bitCount != 16 &&
      h.bitCount != 32)
    BmpFail("bit fields need 16 or 32 bits per pixel");
  if (h.compression > kBitFields && h.compression != kAlphaBitFields)
    BmpFail("unsupported compression");
  if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown)
    BmpFail("compressed rows cannot run top-down");

  std::size_t after = at + h.infoSize;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    // Masks follow a 40-byte header; larger headers hold them inside.
    const int count = h.compression == kAlphaBitFields ? 4 : 3;
    const std::size_t maskAt = h.infoSize >= 52 ? at + 40 : after;
    for (int i = 0; i < count; ++i) h.masks[i] = in.U32(maskAt + 4 * i);
    if (h.infoSize >= 56) h.masks[3] = in.U32(at + 52);
    if (h.infoSize < 52) after += 4 * count;
  } else if (h.bitCount == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0xFF00;
    h.masks[2] = 0xFF;
  }
  if (h.bitCount <= 8) {
    const int entryBytes = h.infoSize == 12 ? 3 : 4;
    std::uint32_t count = h.colorsUsed ? h.colorsUsed : (1u << h.bitCount);
    count = std::min<std::uint32_t>(count, 1u << h.bitCount);
    // A palette cut short by the pixel data's start keeps what fits.
    std::size_t end = offBits > after ? std::min<std::size_t>(offBits, in.size) : in.size;
    if (end < after) BmpFail("palette is cut short");
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>((end - after) / entryBytes));
    if (count == 0) BmpFail("no palette");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = in.data + after + i * entryBytes;
      h.palette[i][0] = e[2];
      h.palette[i][1] = e[1];
      h.palette[i][2] = e[0];
    }
    h.paletteSize = static_cast<int>(count);
    after += static_cast<std::size_t>(count) * entryBytes;
  }
  h.pixelsAt = offBits >= after && offBits < in.size ? offBits : after;
  if (h.pixelsAt >= in.size) BmpFail("no pixel data");
  return h;
}

void PutIndex(const TBmpHeader& h, int index, std::uint8_t* out) {
  if (index < h.paletteSize)
    std::memcpy(out, h.palette[index], 3);
  else
    std::memset(out, 0, 3);  // an index past the palette is black
}

// Uncompressed rows, read straight from the file's bytes in the order the
// picture is shown (the file stores them bottom-up unless the height is
// negative), so the picture is never held whole.
class TBmpPlainRows : public TPictureSource {
 public:
  TBmpPlainRows(TPictureBytes bytes, const TBmpHeader& h)
      : FBytes(std::move(bytes)),
        FHeader(h),
        FStride(((static_cast<std::size_t>(h.width) * h.bitCount + 31) / 32) * 4),
        FRed(h.masks[0]),
        FGreen(h.masks[1]),
        FBlue(h.masks[2]),
        FAlpha(h.masks[3]) {
    FWidth = static_cast<int>(h.width);
    FHeight = static_cast<int>(h.height);
    const std::size_t available = FBytes->size() - h.pixelsAt;
    // The last row needs only its pixels, not its padding.
    const std::size_t lastRow = (static_cast<std::size_t>(FWidth) * h.bitCount + 7) / 8;
    if (available < FStride * (FHeight - 1) + lastRow) BmpFail("pixel data is cut short");
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    for (int i = 0; i < count; ++i, ++FNextRow, dest += stride) {
      if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
      const int stored = FHeader.topDown ? FNextRow : FHeight - 1 - FNextRow;
      ConvertRow(FBytes->data() + FHeader.pixelsAt + FStride * stored, dest);
    }
  }

 private:
  void ConvertRow(const std::uint8_t* src, std::uint8_t* out) const {
    const TBmpHeader& h = FHeader;
    const bool alpha = h.masks[3] != 0;
    for (int x = 0; x < FWidth; ++x, out += 3) {
      switch (h.bitCount) {
        case 1:
          PutIndex(h, (src[x >> 3] >> (7 - (x & 7))) & 1, out);
          break;
        case 4:
          PutIndex(h, (src[x >> 1] >> (x & 1 ? 0 : 4)) & 15, out);
          break;
        case 8:
          PutIndex(h, src[x], out);
          break;
        case 24:
          out[0] = src[x * 3 + 2];
          out[1] = src[x * 3 + 1];
          out[2] = src[x * 3];
          break;
        default: {
          std::uint32_t p = h.bitCount == 16 ? std::uint32_t{src[x * 2]} | (src[x * 2 + 1] << 8)
                                             : std::uint32_t{src[x * 4]} | (src[x * 4 + 1] << 8) |
                                                   (src[x * 4 + 2] << 16) |
                                                   (std::uint32_t{src[x * 4 + 3]} << 24);
          out[0] = FRed.Get(p);
          out[1] = FGreen.Get(p);
          out[2] = FBlue.Get(p);
          if (alpha) {
            unsigned av = FAlpha.Get(p);
            for (int c = 0; c < 3; ++c)
              out[c] = static_cast<std::uint8_t>((out[c] * av + 127) / 255);
          }
        }
      }
    }
  }

  TPictureBytes FBytes;
  TBmpHeader FHeader;
  std::size_t FStride;
  TChannel FRed, FGreen, FBlue, FAlpha;
  int FNextRow = 0;
};

// RLE8 and RLE4: runs and literal stretches, with end-of-line, end-of-bitmap
// and delta escapes. Rows run bottom-up.
void ReadRle(const TBmpBytes& in, const TBmpHeader& h, std::uint8_t* pixels) {
  const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
  const bool four = h.compression == kRle4;
  std::size_t pos = h.pixelsAt;
  int x = 0, row = 0;  // row counts from the bottom
  auto put = [&](int index) {
    if (x < w && row < ht)
      PutIndex(h, index, pixels + (static_cast<std::size_t>(ht - 1 - row) * w + x) * 3);
    x = std::min(x + 1, w);  // pixels past the row's end are dropped
  };
  auto byte = [&]() -> int {
    if (pos >= in.size) BmpFail("compressed data is cut short");
    return in.data[pos++];
  };
  for (;;) {
    int count = byte(), value = byte();
    if (count > 0) {
      // Pixels past the row's end are dropped, so the run stops there: a
      // two-byte run must not cost 255 steps for nothing.
      for (int i = 0; i < count && x < w; ++i)
        put(four ? (i & 1 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++row >= ht) return;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      x = std::min(x + byte(), w);
      row += byte();
      if (row >= ht) return;
    } else {  // literal stretch of `value` pixels, padded to a 16-bit boundary
      const int n = value;
      const int bytes = four ? (n + 1) / 2 : n;
      int v = 0;
      for (int i = 0; i < n; ++i) {
        if (four) {
          if (!(i & 1)) v = byte();
          put(i & 1 ? v & 15 : v >> 4);
        } else {
          put(byte());
        }
      }
      if (bytes & 1) byte();
    }
  }
}

std::unique_ptr<TPictureSource> DecodeBmp(const TPictureBytes& bytes) {
  TBmpBytes in{bytes->data(), bytes->size()};
  TBmpHeader h = ReadHeader(in);
  if (h.compression != kRle8 && h.compression != kRle4) {
    // Plain rows: the file must hold them all (checked exactly before reading).
    const std::uint64_t need = ((static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32) * 4 *
                               static_cast<std::uint64_t>(h.height - 1);
    if (need > in.size) BmpFail("pixel data is cut short");
    CheckPictureSides(h.width, h.height);
    return std::make_unique<TBmpPlainRows>(bytes, h);
  }
  // A two-byte run covers at most 255 pixels; an early end-of-bitmap code
  // leaves the rest black, so the size is held to what runs could cover.
  CheckPlausibleSize(h.width, h.height, in.size, 4096);
  // Runs may skip rows and run bottom-up, so the picture is held whole.
  auto pixels = AllocatePicture(static_cast<int>(h.width), static_cast<int>(h.height), 3);
  std::memset(pixels.get(), 0, static_cast<std::size_t>(h.width) * h.height * 3);
  ReadRle(in, h, pixels.get());
  return std::make_unique<TBufferSource>(static_cast<int>(h.width), static_cast<int>(h.height),
                                         std::move(pixels));
}

}  // namespace

std::unique_ptr<TPictureSource> OpenBmpPicture(const TPictureBytes& bytes) {
  return DecodeBmp(bytes);
}

}  // namespace qv
