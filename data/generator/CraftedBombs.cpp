// The crafted files as lists: the decoders' table, and the benchmark's
// bombs, whose PNG, GIF, BMP and TIFF members are written here by hand (a
// picture of their size could never be held to encode it).
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "Crafted.h"

namespace qvgen {
namespace {

// Writes v most significant byte first, the byte order of PNG lengths, dimensions and CRCs.
void Big32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  Big32(out, static_cast<std::uint32_t>(data.size()));
  // The offset is taken after the length, so the CRC covers the type and the data but not the
  // length, as PNG requires.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Big32(out, static_cast<std::uint32_t>(
                 crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A black PNG of any size: the rows (all zero, filter none) are deflated as
// they are made, pass by pass when interlaced.
Bytes PngOfZeros(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                 bool interlaced) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Big32(ihdr, width);
  Big32(ihdr, height);
  // Bit depth and colour type, then compression 0, filter 0, and interlace 1 for Adam7 or 0 for
  // none.
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bitDepth),
                           static_cast<std::uint8_t>(colourType), 0, 0,
                           static_cast<std::uint8_t>(interlaced ? 1 : 0)});
  PngChunk(out, "IHDR", ihdr);
  // Colour type 2 (RGB) has 3 channels, 6 (RGBA) has 4, 4 (grey with alpha) has 2; every other
  // type is counted as 1.
  const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : colourType == 4 ? 2 : 1;
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflate");
  Bytes idat, buffer(1 << 16);
  std::vector<std::uint8_t> zeros;
  // Deflates `bytes` zeros in pieces of at most 1 MiB from one reused buffer, so memory stays
  // bounded for any picture size. Only the last piece carries `flush`.
  auto feed = [&](std::size_t bytes, int flush) {
    zeros.assign(std::min<std::size_t>(bytes, 1 << 20), 0);
    do {
      const std::size_t now = std::min(bytes, zeros.size());
      z.next_in = zeros.data();
      z.avail_in = static_cast<uInt>(now);
      bytes -= now;
      const int mode = bytes == 0 ? flush : Z_NO_FLUSH;
      // Output is drained 64 KiB at a time. The loop repeats while the buffer came back full,
      // since deflate may have more to give, and, when finishing, while input is left.
      do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, mode);
        idat.insert(idat.end(), buffer.data(), z.next_out);
      } while (z.avail_out == 0 || (mode == Z_FINISH && z.avail_in != 0));
    } while (bytes > 0);
  };
  // Start column and row and the steps of each Adam7 pass; without interlacing, one pass covers
  // every pixel.
  struct Pass { std::uint32_t x0, y0, dx, dy; };
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  std::size_t total = 0;
  for (const Pass& p : passes) {
    // A pass's width is ceil((width - x0) / dx); for width 30000 and the pass starting at x0 4
    // with step 8, that is (29996 + 7) / 8 = 3750. A pass with no columns or rows writes no rows
    // at all, so it is skipped.
    const std::uint64_t w = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
    const std::uint64_t h = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
    if (w == 0 || h == 0) continue;
    // Each row is one filter byte plus its bits rounded up to bytes. For 65536 x 45 RGB at 8 bits,
    // that is 45 rows of 1 + 196608 bytes.
    total += static_cast<std::size_t>(h * (1 + (w * channels * bitDepth + 7) / 8));
  }
  feed(total, Z_FINISH);
  deflateEnd(&z);
  // The compressed stream is cut into IDAT chunks of at most 1 MiB each.
  for (std::size_t at = 0; at < idat.size(); at += 1 << 20)
    PngChunk(out, "IDAT", Bytes(idat.begin() + static_cast<std::ptrdiff_t>(at),
                                idat.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(idat.size(), at + (1 << 20)))));
  PngChunk(out, "IEND", {});
  return out;
}

// A GIF whose logical screen is width x height, holding one 16 x 16 frame
// of colour 0 (clear code, then two pixels, over and over: the codes stay
// three bits wide).
Bytes GifScreen(unsigned width, unsigned height) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, width);
  Put16(out, height);
  // Packed flags, then background index and aspect ratio, then a two-entry global colour table of
  // black and white.
  out.insert(out.end(), {0xF0, 0, 0, 0, 0, 0, 255, 255, 255});
  // Image descriptor: a 16 x 16 frame at the top left corner, with no local colour table.
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 16);
  Put16(out, 16);
  out.push_back(0);
  // With a minimum code size of 2, the clear code is 4, the end code is 5, and codes start three
  // bits wide.
  out.push_back(2);  // LZW minimum code size
  Bytes codes;
  unsigned acc = 0;
  int used = 0;
  // Packs each three-bit code into `codes` least significant bit first, the GIF LZW order,
  // emitting whole bytes as they fill.
  auto put = [&](unsigned code) {
    acc |= code << used;
    used += 3;
    while (used >= 8) {
      codes.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      used -= 8;
    }
  };
  // Each round is a clear code and two pixels, so the table never grows past one new entry. There
  // are 128 rounds of 2 pixels, giving the 256 pixels of the 16 x 16 frame.
  for (int i = 0; i < 128; ++i) {
    put(4);
    put(0);
    put(0);
  }
  put(5);
  // The last code's leftover bits go out in one final partial byte.
  if (used > 0) codes.push_back(static_cast<std::uint8_t>(acc));
  // GIF data sub-blocks hold at most 255 bytes each, and each is prefixed by its length.
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
               codes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  // An empty sub-block ends the image data; 0x3B is the GIF trailer.
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// An 8-bit RLE BMP of width x height whose every row is an end of line
// (left at colour 0), then the end of the bitmap.
Bytes BmpRle8(std::uint32_t width, std::uint32_t height) {
  Bytes data;
  // Each row is the escape 0, 0 (end of line), and 0, 1 ends the bitmap. For 32768 rows, that is
  // 65538 bytes of data.
  for (std::uint32_t y = 0; y < height; ++y) data.insert(data.end(), {0, 0});
  data.insert(data.end(), {0, 1});
  Bytes out = {'B', 'M'};
  // A 14-byte file header, a 40-byte info header, and two 4-byte palette entries.
  const std::uint32_t offset = 14 + 40 + 2 * 4;
  Put32(out, offset + static_cast<std::uint32_t>(data.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 1);  // BI_RLE8
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // Horizontal and vertical resolution in pixels per metre, then 2 colours used and 0 important
  // ones.
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 2);
  Put32(out, 0);
  // The palette in blue, green, red, reserved order: black, then white.
  out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A bilevel TIFF of width x height in one CCITT group 4 strip, all white:
// each row is one vertical-mode code (a single bit) against the row above.
Bytes TiffG4White(std::uint32_t width, std::uint32_t height) {
  // One bit per row, MSB first, set to 1. Height 30000 takes 3750 bytes.
  Bytes data((height + 7) / 8, 0);
  for (std::uint32_t y = 0; y < height; ++y) data[y / 8] |= static_cast<std::uint8_t>(0x80 >> (y % 8));
  // End of facsimile block: two EOLs (000000000001) from the next bit on.
  std::uint32_t bit = height;
  // Each EOL is eleven zero bits and a one, so `bit` skips eleven bits and sets the twelfth,
  // growing `data` when that bit falls past the end. For height 30000, the ones land at bits 30011
  // and 30023, and data ends at 3753 bytes.
  for (int e = 0; e < 2; ++e) {
    bit += 11;
    if (data.size() * 8 <= bit) data.resize(bit / 8 + 1, 0);
    data[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    ++bit;
  }
  // A little-endian TIFF header whose first directory sits at offset 8.
  Bytes out = {'I', 'I', 42, 0};
  Put32(out, 8);
  // The strip follows the directory: 8 + 2 + 9 * 12 + 4 = 122.
  const std::uint32_t entries = 9, dataAt = 8 + 2 + entries * 12 + 4;
  Put16(out, entries);
  auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
    Put16(out, tag);
    Put16(out, type);
    Put32(out, 1);
    Put32(out, value);  // a SHORT sits in the first two bytes, little-endian
  };
  // Entries go in ascending tag order: width, length, 1 bit per sample, compression 4 (group 4),
  // photometric 0 (zero is white), strip offset, 1 sample per pixel, rows per strip set to the
  // whole height (one strip), and strip byte count.
  entry(256, 4, width);
  entry(257, 4, height);
  entry(258, 3, 1);
  entry(259, 3, 4);
  entry(262, 3, 0);
  entry(273, 4, dataAt);
  entry(277, 3, 1);
  entry(278, 4, height);
  entry(279, 4, static_cast<std::uint32_t>(data.size()));
  // A next-directory offset of 0 ends the chain.
  Put32(out, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace

Bytes CraftJpegProgressive(unsigned width, unsigned height, std::size_t padTo) {
  RgbImage grey(16, 16);
  std::fill(grey.pixels.begin(), grey.pixels.end(), 128);
  JpegOptions o;
  o.progressive = true;
  // A real 16 x 16 progressive JPEG, whose frame header is then rewritten.
  Bytes jpeg = EncodeJpeg(grey, o);
  // SOF2: marker, length, precision, then height and width.
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at)
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC2) {
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  Bytes comments;
  while (jpeg.size() + comments.size() < padTo) {
    const std::size_t n = std::min<std::size_t>(65000, padTo - jpeg.size() - comments.size());
    // A COM segment's length counts its own two length bytes, so it is n + 2.
    comments.insert(comments.end(), {0xFF, 0xFE, static_cast<std::uint8_t>((n + 2) >> 8),
                                     static_cast<std::uint8_t>(n + 2)});
    comments.insert(comments.end(), n, ' ');
  }
  // The comments go right after SOI, ahead of the frame header.
  jpeg.insert(jpeg.begin() + 2, comments.begin(), comments.end());
  return jpeg;
}

std::vector<CraftedFile> CraftedDecoderFiles() {
  return {
      {"jp2-10000x10000.jp2", CraftJpeg2000(10000, 10000, 3, true, 13000),
       "JPEG 2000, one tile of 10000 x 10000, three components"},
      {"j2k-grey-30000x30000.j2k", CraftJpeg2000(30000, 30000, 1, false, 60000),
       "JPEG 2000 code stream, one grey tile of 30000 x 30000"},
      {"webp-lossless-16383x16383.webp", CraftWebpLossless(16383, 16383),
       "lossless WebP of 16383 x 16383 (all a library can make: 1 GB)"},
      {"webp-lossless-8000x8000.webp", CraftWebpLossless(8000, 8000),
       "lossless WebP of 8000 x 8000"},
      {"jxl-canvas-8192x8192.jxl", CraftJxlCanvas(8192, 8192),
       "JPEG XL canvas of 8192 x 8192 around a 64 x 64 frame"},
      {"jxl-upsampled-8192x8192.jxl", CraftJxlUpsampled(8192, 8192),
       "JPEG XL of 8192 x 8192 coded at 1024 x 1024 and upsampled"},
      {"jxl-reference-8192x8192.jxl", CraftJxlCanvas(8192, 8192, 64, true),
       "JPEG XL canvas of 8192 x 8192, two 64 x 64 layers, the first kept as a reference"},
      {"jpeg-progressive-12000x12000.jpg", CraftJpegProgressive(12000, 12000, 80000),
       "progressive JPEG whose header claims 12000 x 12000, its scans cut short"},
  };
}

// Several entries reuse the makers of CraftedDecoderFiles with the same arguments; the others are
// the hand-written PNG, GIF, BMP and TIFF makers above.
std::vector<CraftedFile> BombFiles() {
  return {
      {"bmp-rle8-32768x32768.bmp", BmpRle8(32768, 32768), "BMP, RLE8, 32768 x 32768"},
      {"gif-screen-65535x16384.gif", GifScreen(65535, 16384),
       "GIF, logical screen 65535 x 16384"},
      {"tiff-g4-30000x30000.tif", TiffG4White(30000, 30000), "TIFF, G4, 30000 x 30000"},
      {"png-interlaced-30000x30000.png", PngOfZeros(30000, 30000, 0, 1, true),
       "PNG, interlaced, 30000 x 30000"},
      {"png-65536x45.png", PngOfZeros(65536, 45, 2, 8, false), "PNG 65536 x 45, fast stretching",
       1},
      {"png-349000x1.png", PngOfZeros(349000, 1, 2, 8, false), "PNG 349000 x 1, no stretching", 0},
      {"jp2-10000x10000.jp2", CraftJpeg2000(10000, 10000, 3, true, 13000),
       "JPEG 2000, 10000 x 10000"},
      {"webp-lossless-16383x16383.webp", CraftWebpLossless(16383, 16383),
       "WebP lossless 16383 x 16383"},
      {"jxl-reference-8192x8192.jxl", CraftJxlCanvas(8192, 8192, 64, true),
       "JPEG XL 8192 x 8192"},
  };
}

}  // namespace qvgen
