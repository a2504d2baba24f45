/*
 * Reads the orientation tag from a JPEG's APP1 segments and wraps a picture source so its rows
 * come out in that orientation. JpegFileOrientation walks the marker segments up to the picture
 * data and hands each APP1 payload to ExifOrientation. ExifOrientation parses the TIFF header and
 * the first IFD through TExifReader's bounds-checked reads. Oriented then picks a wrapper:
 * orientation 2 mirrors each row as it streams, 3 to 8 gather the whole stored picture on the
 * first read and remap it, and any other value returns the source unchanged.
 */
#include "platform/picture/ExifOrientation.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// Reads integers at offsets from the start of the TIFF header; a read that would pass size fails,
// and the at > size test comes first so size - at cannot wrap.
struct TExifReader {
  const std::uint8_t* data;
  std::size_t size;
  bool bigEndian;
  bool U16(std::size_t at, unsigned& out) const {
    if (at > size || size - at < 2) return false;
    out = bigEndian ? (data[at] << 8) | data[at + 1] : data[at] | (data[at + 1] << 8);
    return true;
  }
  bool U32(std::size_t at, std::uint32_t& out) const {
    if (at > size || size - at < 4) return false;
    const std::uint8_t* p = data + at;
    // With "MM" the first byte is the most significant, so bytes 00 00 00 08 read as 8; with "II"
    // the same bytes read as 0x08000000.
    out = bigEndian ? (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                    : (std::uint32_t{p[3]} << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
    return true;
  }
};

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Under 14 bytes there is no room for the 6-byte header plus the 8-byte TIFF header (byte order,
  // magic, first IFD offset), so the byte-order bytes read below are always present.
  if (size < 14 || std::memcmp(data, kExif, 6) != 0) return 1;
  TExifReader tiff{data + 6, size - 6, false};
  if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
    tiff.bigEndian = true;
  else if (!(tiff.data[0] == 'I' && tiff.data[1] == 'I'))
    return 1;
  unsigned magic = 0, count = 0;
  std::uint32_t ifd = 0;
  // The checks short-circuit: the IFD offset is read only after the magic 42 matches, and an
  // offset past the data fails the count read.
  if (!tiff.U16(2, magic) || magic != 42 || !tiff.U32(4, ifd) || !tiff.U16(ifd, count)) return 1;
  for (unsigned i = 0; i < count; ++i) {
    // Each entry is 12 bytes after the 2-byte count; for example, entry 3 of an IFD at 8 starts at
    // 8 + 2 + 36 = 46.
    std::size_t entry = static_cast<std::size_t>(ifd) + 2 + 12 * static_cast<std::size_t>(i);
    unsigned tag = 0, type = 0, value = 0;
    if (!tiff.U16(entry, tag)) return 1;
    // Other tags are skipped without reading their type or value.
    if (tag != 0x0112) continue;
    // A SHORT held in the first two bytes of the value field.
    if (!tiff.U16(entry + 2, type) || type != 3 || !tiff.U16(entry + 8, value)) return 1;
    // Only the first orientation entry counts, and a value outside 1 to 8 reads as 1.
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

int JpegFileOrientation(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  std::size_t at = 2;
  // Each segment needs a marker and a 2-byte big-endian length, hence four bytes in hand.
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return 1;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the picture data begins: no tag before it
    const std::size_t length = std::size_t{data[at + 2]} << 8 | data[at + 3];
    // The length counts its own two bytes but not the marker. For example, length 0x0010 spans 18
    // bytes from at, and the next marker sits at at + 18.
    if (length < 2 || at + 2 + length > size) return 1;
    if (marker == 0xE1) {
      // The payload starts after the marker and the length and is length - 2 bytes long.
      const int orientation = ExifOrientation(data + at + 4, length - 2);
      // A tag of 1, or a damaged segment, lets the search go on to a later APP1.
      if (orientation != 1) return orientation;
    }
    at += 2 + length;
  }
  return 1;
}

namespace {

class TMirroredSource : public TPassingSource {
 public:
  using TPassingSource::TPassingSource;
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    FInner->ReadRows(dest, stride, count);
    for (int r = 0; r < count; ++r) {
      std::uint8_t* row = dest + stride * r;
      // Pixels swap from both ends toward the middle; with width 5, 0↔4 and 1↔3 swap and pixel 2
      // stays.
      for (int a = 0, b = FWidth - 1; a < b; ++a, --b)
        for (int c = 0; c < 3; ++c) std::swap(row[a * 3 + c], row[b * 3 + c]);
    }
  }
};

// Orientations 3 to 8: the whole stored picture is read, then each shown
// pixel (x, y) is taken from the stored one the tag names.
class TTurnedSource : public TPictureSource {
 public:
  TTurnedSource(std::unique_ptr<TPictureSource> inner, int orientation)
      : FInner(std::move(inner)), FOrientation(orientation) {
    // Orientations 5 to 8 transpose, so a 400×300 stored picture shows as 300×400.
    const bool swap = orientation >= 5;
    FWidth = swap ? FInner->Height() : FInner->Width();
    FHeight = swap ? FInner->Width() : FInner->Height();
  }
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    // The turn waits for the first read, so Reduce can still shrink the decoder before any pixels
    // exist.
    if (!FTurned) Turn();
    FTurned->ReadRows(dest, stride, count);
  }
  std::unique_ptr<std::uint8_t[]> TakeBuffer() override {
    if (!FTurned) Turn();
    return FTurned->TakeBuffer();
  }
  // Worth most here: the turn holds the whole stored picture.
  bool Reduce(int minWidth, int minHeight) override {
    const bool swap = FOrientation >= 5;
    // Once turned, the stored picture is gone and nothing can be reduced. For 5 to 8 the minimums
    // are swapped into stored axes.
    if (FTurned || !FInner->Reduce(swap ? minHeight : minWidth, swap ? minWidth : minHeight))
      return false;
    FWidth = swap ? FInner->Height() : FInner->Width();
    FHeight = swap ? FInner->Width() : FInner->Height();
    return true;
  }

 private:
  void Turn() {
    const int sw = FInner->Width(), sh = FInner->Height();
    // A source that already holds its pixels hands over its buffer; otherwise every stored row is
    // read into a new one.
    auto stored = FInner->TakeBuffer();
    if (!stored) {
      stored = AllocatePicture(sw, sh, 3);
      FInner->ReadRows(stored.get(), static_cast<std::size_t>(sw) * 3, sh);
    }
    FInner.reset();
    auto shown = AllocatePicture(FWidth, FHeight, 3);
    for (int y = 0; y < FHeight; ++y) {
      std::uint8_t* out = shown.get() + static_cast<std::size_t>(y) * FWidth * 3;
      for (int x = 0; x < FWidth; ++x) {
        int sx = x, sy = y;
        switch (FOrientation) {
          case 3:
            sx = sw - 1 - x;
            sy = sh - 1 - y;
            break;
          case 4:
            sx = x;
            sy = sh - 1 - y;
            break;
          case 5:
            sx = y;
            sy = x;
            break;
          // For example, stored 4×3 shows as 3×4, and shown (0,0) takes stored (0,2). The stored
          // left column, read bottom-up, becomes the top row.
          case 6:
            sx = y;
            sy = sh - 1 - x;
            break;
          case 7:
            sx = sw - 1 - y;
            sy = sh - 1 - x;
            break;
          case 8:
            sx = sw - 1 - y;
            sy = x;
            break;
        }
        std::memcpy(out + x * 3, stored.get() + (static_cast<std::size_t>(sy) * sw + sx) * 3, 3);
      }
    }
    // Later reads and TakeBuffer go to an in-memory source over the turned pixels.
    FTurned = std::make_unique<TBufferSource>(FWidth, FHeight, std::move(shown));
  }

  std::unique_ptr<TPictureSource> FInner;
  int FOrientation;
  std::unique_ptr<TPictureSource> FTurned;
};

}  // namespace

std::unique_ptr<TPictureSource> Oriented(std::unique_ptr<TPictureSource> source, int orientation) {
  if (orientation == 2) return std::make_unique<TMirroredSource>(std::move(source));
  if (orientation >= 3 && orientation <= 8)
    return std::make_unique<TTurnedSource>(std::move(source), orientation);
  return source;
}

}  // namespace qv
