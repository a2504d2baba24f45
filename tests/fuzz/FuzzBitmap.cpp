// Canvas resize, rectangle copy and resample with sizes, positions and
// formats taken from the input, including negative and huge numbers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/picture/ImageEnProc.h"
#include "platform/picture/PictureSource.h"

namespace {

class TInput {
 public:
  TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  // Past the end every read gives 0, so input of any length, empty included, drives a full run.
  std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  std::int32_t Int() {
    std::uint32_t v = 0;
    // Bytes are read big-endian: 01 02 03 04 gives 0x01020304, and FF FF FF FF gives -1.
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<std::int32_t>(v);
  }
  // Mostly small numbers, sometimes anything.
  int Coordinate() {
    std::uint8_t kind = Byte();
    // Kind bytes 0 to 199 give -64 to 191; kind bytes 200 to 255 give any 32-bit value.
    if (kind < 200) return static_cast<int>(Byte()) - 64;
    return Int();
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

qv::TIEPixelFormat Format(std::uint8_t b) {
  return b % 3 == 0   ? qv::TIEPixelFormat::ienull
         : b % 3 == 1 ? qv::TIEPixelFormat::ie1g
                      : qv::TIEPixelFormat::ie24RGB;
}

void Allocate(qv::TIEBitmap& b, TInput& in) {
  // Sides run 0 to 79, so empty bitmaps are allocated too; each row is then filled with one byte
  // of input.
  const int w = in.Byte() % 80, h = in.Byte() % 80;
  b.Allocate(w, h, Format(in.Byte()));
  for (int y = 0; y < b.Height(); ++y) std::memset(b.ScanLine(y), in.Byte(), b.RowBytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // 32 << 20 is 32 MiB, passed as the picture byte limit for the whole run.
  qv::SetPictureByteLimit(32u << 20);
  TInput in(data, size);
  qv::TIEBitmap src, dst;
  try {
    Allocate(src, in);
    Allocate(dst, in);
    for (int step = 0; step < 4; ++step) {
      switch (in.Byte() % 3) {
        case 0: {
          int sx = in.Coordinate(), sy = in.Coordinate(), dx = in.Coordinate(),
              dy = in.Coordinate(), w = in.Coordinate(), h = in.Coordinate();
          src.CopyRectTo(dst, sx, sy, dx, dy, w, h);
          break;
        }
        case 1: {
          // % 200 keeps the sign, so widths and heights from -199 to 199 reach Resize.
          int w = in.Coordinate() % 200, h = in.Coordinate() % 200;
          std::uint8_t align = in.Byte();
          // One byte picks both alignments: 7 gives horizontal 1 and vertical 2.
          src.Resize(w, h, static_cast<qv::TColor>(in.Int()), 0,
                     static_cast<qv::TIEHAlign>(align % 3),
                     static_cast<qv::TIEVAlign>((align / 3) % 3));
          break;
        }
        default: {
          qv::TImageEnProc proc;
          proc.AttachedIEBitmap(&src);
          int w = in.Coordinate() % 120, h = in.Coordinate() % 120;
          proc.Resample(w, h, static_cast<qv::TResampleFilter>(in.Byte() % 14));
        }
      }
    }
  } catch (const qv::EIEError&) {
  }
  return 0;
}
