// PNG files that ask for much: a side chunk declaring 1.9 GB, an interlaced
// picture of 30000 x 30000 (held whole to decode), and very wide strips.
// The chunks are written here (the picture data deflated with zlib), since
// libpng would not write some of them.
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "CraftedFiles.h"

namespace qvgen {
namespace {

void PutChunk(Bytes& png, const char* type, const Bytes& data, std::uint32_t declared) {
  PutBe32(png, declared);
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, static_cast<std::uint32_t>(
                   crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutChunk(png, type, data, static_cast<std::uint32_t>(data.size()));
}

// Signature, header and a black-and-white palette of a 1-bit picture.
Bytes Start(std::uint32_t width, std::uint32_t height, bool interlaced) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {1, 3, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
  PutChunk(png, "IHDR", ihdr);
  PutChunk(png, "PLTE", {0, 0, 0, 255, 255, 255});
  return png;
}

// Bytes of the filtered rows of a 1-bit picture, every pass of Adam7 when
// interlaced.
std::uint64_t RawBytes(std::uint64_t width, std::uint64_t height, bool interlaced) {
  auto rows = [](std::uint64_t w, std::uint64_t h) { return w && h ? h * (1 + (w + 7) / 8) : 0; };
  if (!interlaced) return rows(width, height);
  static const int kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
  static const int kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
  std::uint64_t total = 0;
  for (int p = 0; p < 7; ++p)
    total += rows(width > static_cast<std::uint64_t>(kX0[p])
                      ? (width - kX0[p] + kDx[p] - 1) / kDx[p] : 0,
                  height > static_cast<std::uint64_t>(kY0[p])
                      ? (height - kY0[p] + kDy[p] - 1) / kDy[p] : 0);
  return total;
}

// The picture data: all zeros (filter 0, black), deflated as it is made.
Bytes ZeroPicture(std::uint64_t rawBytes) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("zlib");
  static const std::uint8_t zeros[1 << 16] = {};
  Bytes out;
  std::uint8_t buffer[1 << 16];
  int status = Z_OK;
  do {
    const std::uint64_t n = std::min<std::uint64_t>(rawBytes, sizeof zeros);
    rawBytes -= n;
    z.next_in = const_cast<Bytef*>(zeros);
    z.avail_in = static_cast<uInt>(n);
    const int flush = rawBytes ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      status = deflate(&z, flush);
      out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  } while (status != Z_STREAM_END);
  deflateEnd(&z);
  return out;
}

Bytes BlackPicture(std::uint32_t width, std::uint32_t height, bool interlaced) {
  Bytes png = Start(width, height, interlaced);
  PutChunk(png, "IDAT", ZeroPicture(RawBytes(width, height, interlaced)));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace

std::vector<CraftedFile> CraftedPngFiles() {
  // A side chunk (a suggested palette) declaring 1.9 GB, with a few bytes
  // of it in the file, as a fuzzer found.
  Bytes splt = Start(45, 31, false);
  PutChunk(splt, "sPLT", {'p', 0, 8, 0, 0, 0, 0xFF}, 0x73000006);
  return {
      {"png-splt-1900mb.png", splt, "a suggested-palette chunk declaring 1.9 GB"},
      {"png-interlaced-30000.png", BlackPicture(30000, 30000, true),
       "interlaced 30000 x 30000 (2.7 GB decoded whole)"},
      {"png-65536x45.png", BlackPicture(65536, 45, false), "65536 x 45, stretched 24 times"},
      {"png-349000x1.png", BlackPicture(349000, 1, false), "349000 x 1 (1.1 GB unstretched)"},
      {"png-1048576x1.png", BlackPicture(1048576, 1, false), "1048576 x 1, the widest allowed"},
  };
}

}  // namespace qvgen
