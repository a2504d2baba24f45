// The generator's picture writers: every format and sub-format the engine
// reads, so tests can check each one. They throw std::runtime_error when a
// picture cannot be written as asked (say, too many colours for a palette).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RgbImage.h"

namespace qvgen {

using Bytes = std::vector<std::uint8_t>;

// Little-endian fields appended, as Windows' file formats store them.
inline void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An optional alpha plane: width * height values, 255 = opaque.
using AlphaPlane = std::vector<std::uint8_t>;

struct JpegOptions {
  int quality = 92;
  int exifOrientation = 0;  // 0 = no EXIF segment; 1..8 = that tag
  bool progressive = false;
  bool grey = false;
  bool fullChroma = false;  // 4:4:4 instead of 4:2:0
};
Bytes EncodeJpeg(const RgbImage& image, const JpegOptions& options = {});
// An APP1 payload: "Exif\0\0" and a TIFF structure holding only the
// orientation tag.
Bytes ExifWithOrientation(int orientation);

enum class PngLayout { kRgb, kRgba, kGrey, kGreyAlpha, kPalette };
struct PngOptions {
  PngLayout layout = PngLayout::kRgb;
  int bitDepth = 8;  // 16 for the deep layouts; 1, 2, 4, 8 for palettes
  bool interlaced = false;
  bool paletteAlpha = false;  // a tRNS chunk from the alpha plane (palette layout)
};
Bytes EncodePng(const RgbImage& image, const PngOptions& options = {},
                const AlphaPlane* alpha = nullptr);

struct GifOptions {
  bool interlaced = false;
  int transparentIndex = -1;  // palette index written as transparent
  // Pictures of more than 256 colours are reduced to a fixed 6x7x6 colour
  // cube with Floyd-Steinberg dithering; fewer are kept exactly.
};
Bytes EncodeGif(const RgbImage& image, const GifOptions& options = {});

enum class BmpCompression { kNone, kRle, kBitFields };
struct BmpOptions {
  int bits = 24;                                       // 1, 4, 8, 16, 24, 32
  BmpCompression compression = BmpCompression::kNone;  // kRle: RLE4 or RLE8 by bits
  bool topDown = false;
  int headerSize = 40;                    // 12 (OS/2 core), 40, 108 (V4), 124 (V5)
  std::uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A for bit fields
  bool fileHeader = true;                 // false: a bare DIB (info header first)
};
Bytes EncodeBmp(const RgbImage& image, const BmpOptions& options = {},
                const AlphaPlane* alpha = nullptr);

// A Windows icon file holding each picture as one of its sizes (1 to 256
// pixels a side, opaque).
Bytes EncodeIco(const std::vector<RgbImage>& images);

enum class TiffCompression { kNone, kLzw, kDeflate, kJpeg };
Bytes EncodeTiff(const RgbImage& image, TiffCompression compression = TiffCompression::kLzw,
                 const AlphaPlane* alpha = nullptr);

// quality < 0: lossless.
Bytes EncodeWebp(const RgbImage& image, int quality = -1, const AlphaPlane* alpha = nullptr);

// codeStream: bare J2K code stream instead of the JP2 box file; lossless
// unless a compression ratio is given.
Bytes EncodeJpeg2000(const RgbImage& image, bool codeStream = false, float ratio = 0);

// HEIF: HEVC (.heic) or AV1 (.avif). quality < 0: lossless. bitDepth 8, 10
// or 12 (the 8-bit values scaled up). orientation: the EXIF values 1 to 8,
// written as the container's rotation and mirroring. gridTile > 0: a grid
// of tiles of that side rounded up to 64 (HEVC only, no alpha), like a
// phone's picture.
struct HeifOptions {
  bool av1 = false;
  int quality = 90;
  int bitDepth = 8;
  int orientation = 1;
  int gridTile = 0;
  int exifOrientation = 0;  // 0 = no EXIF block; 1..8 = one with that tag
  // YCbCr matrix (H.273 matrix coefficients) and range the file is coded
  // with and states; 0 = libheif's choice.
  int matrix = 0;
  bool fullRange = true;
  std::string xmp;  // an XMP packet to add as the picture's metadata item
};
Bytes EncodeHeif(const RgbImage& image, const HeifOptions& options = {},
                 const AlphaPlane* alpha = nullptr);

// JPEG XL. distance 0: lossless, else the lossy distance (1 = visually
// lossless). bitDepth 8 to 16; orientation 1 to 8 in the code stream.
struct JxlOptions {
  float distance = 0;
  int bitDepth = 8;
  int orientation = 1;
  int effort = 7;
  int exifOrientation = 0;  // 0 = no Exif box; 1..8 = one with that tag
  bool grey = false;        // one channel, the red of each (grey) pixel
};
Bytes EncodeJxl(const RgbImage& image, const JxlOptions& options = {},
                const AlphaPlane* alpha = nullptr);

// Writes the picture in the format of the file name's extension with that
// format's usual options.
Bytes EncodeByExtension(const RgbImage& image, const std::string& fileName);

// Palette of a picture with at most `limit` colours (R, G, B triples), in
// order of first appearance; throws when there are more.
std::vector<std::uint8_t> ExactPalette(const RgbImage& image, int limit);
// Each pixel's index in `palette` (0 for colours not in it).
std::vector<std::uint8_t> PaletteIndexes(const RgbImage& image,
                                         const std::vector<std::uint8_t>& palette);

}  // namespace qvgen
