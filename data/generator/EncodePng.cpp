// PNG through libpng: RGB, RGBA, grey, grey with alpha and palette layouts,
// 8 or 16 bits (palettes 1 to 8 bits), plain or interlaced.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// libpng output callback: appends each chunk libpng emits to the Bytes vector registered as the
// I/O pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing to flush, as output goes straight into memory.
void PngFlush(png_structp) {}

// libpng jumps here on error; the caller turns it into an exception.
bool WriteAll(png_structp png, png_infop info, png_bytepp rows) {
  // setjmp sits in this helper so that a libpng error lands here and returns false to the caller.
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Same setjmp pattern as WriteAll, for IHDR values libpng may reject.
bool SetHeader(png_structp png, png_infop info, const RgbImage& image, int depth, int colorType,
               bool interlaced) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), depth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  return true;
}

// Luma weights 0.299, 0.587 and 0.114 in thousandths, rounded; pure red (255, 0, 0) gives (76245 +
// 500) / 1000 = 76.
std::uint8_t Grey(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
}

}  // namespace

Bytes EncodePng(const RgbImage& image, const PngOptions& options, const AlphaPlane* alpha) {
  // Only these two layouts store an alpha sample per pixel; palette alpha goes to a tRNS chunk
  // instead.
  const bool wantsAlpha =
      options.layout == PngLayout::kRgba || options.layout == PngLayout::kGreyAlpha;
  if ((wantsAlpha || options.paletteAlpha) && !alpha)
    throw std::runtime_error("PNG writer: the layout needs an alpha plane");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) throw std::runtime_error("PNG writer: out of memory");
  Bytes out;
  png_set_write_fn(png, &out, PngWrite, PngFlush);

  int depth = options.bitDepth;
  int colorType = PNG_COLOR_TYPE_RGB, channels = 3;
  switch (options.layout) {
    case PngLayout::kRgb:
      colorType = PNG_COLOR_TYPE_RGB;
      channels = 3;
      break;
    case PngLayout::kRgba:
      colorType = PNG_COLOR_TYPE_RGBA;
      channels = 4;
      break;
    case PngLayout::kGrey:
      colorType = PNG_COLOR_TYPE_GRAY;
      channels = 1;
      break;
    case PngLayout::kGreyAlpha:
      colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
      channels = 2;
      break;
    case PngLayout::kPalette:
      colorType = PNG_COLOR_TYPE_PALETTE;
      channels = 1;
      break;
  }
  std::vector<std::uint8_t> palette, indexes;
  if (options.layout == PngLayout::kPalette) {
    // The palette limit is 2^depth entries, for example 16 at 4 bits; ExactPalette throws if the
    // picture has more colours.
    palette = ExactPalette(image, 1 << depth);
    indexes = PaletteIndexes(image, palette);
    std::vector<png_color> colours(palette.size() / 3);
    for (std::size_t i = 0; i < colours.size(); ++i)
      colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    if (!SetHeader(png, info, image, depth, colorType, options.interlaced)) {
      png_destroy_write_struct(&png, &info);
      throw std::runtime_error("PNG writer: bad header");
    }
    // PLTE is set after the header because libpng checks the palette against the colour type and
    // depth already in info.
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  } else if (!SetHeader(png, info, image, depth, colorType, options.interlaced)) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG writer: bad header");
  }

  // Build the packed rows.
  const std::size_t sampleBytes = depth == 16 ? 2 : 1;
  // Below 8 bits only one-sample layouts are packed; a 45-pixel row at 4 bits takes (180 + 7) / 8
  // = 23 bytes.
  const std::size_t rowBytes = depth < 8
                                   ? (static_cast<std::size_t>(image.width) * depth + 7) / 8
                                   : static_cast<std::size_t>(image.width) * channels * sampleBytes;
  // Zero-filled because sub-byte samples are ORed into place.
  std::vector<std::uint8_t> data(rowBytes * image.height, 0);
  std::vector<std::uint8_t> paletteAlpha;
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = data.data() + rowBytes * y;
    const std::uint8_t* src = image.row(y);
    for (int x = 0; x < image.width; ++x, src += 3) {
      // Without an alpha plane every pixel counts as opaque.
      const std::uint8_t a = alpha ? (*alpha)[static_cast<std::size_t>(y) * image.width + x] : 255;
      if (options.layout == PngLayout::kPalette) {
        const int index = indexes[static_cast<std::size_t>(y) * image.width + x];
        if (options.paletteAlpha) {
          // The tRNS table is created on first use, one entry per palette colour, opaque by
          // default; each pixel then sets its colour's entry, so a later pixel of the same colour
          // overwrites an earlier one.
          if (paletteAlpha.size() < palette.size() / 3)
            paletteAlpha.resize(palette.size() / 3, 255);
          paletteAlpha[index] = a;  // the pattern gives each colour one alpha
        }
        // Packs indexes from the most significant bit; at depth 2, x = 5 gives bit 10, byte 1,
        // shift 8 - 2 - 2 = 4.
        const int bit = x * depth;
        row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - depth - bit % 8));
        continue;
      }
      std::uint8_t samples[4];
      int n = 0;
      // RGB layouts copy the three colours; grey layouts store the luma from Grey.
      if (channels >= 3) {
        samples[n++] = src[0];
        samples[n++] = src[1];
        samples[n++] = src[2];
      } else {
        samples[n++] = Grey(src);
      }
      if (wantsAlpha) samples[n++] = a;
      for (int c = 0; c < n; ++c) {
        if (depth == 16) {
          // v * 257: the 16-bit value whose scaling back to 8 bits is v.
          const unsigned v = samples[c] * 257u;
          // PNG stores 16-bit samples high byte first; since v * 257 repeats the byte, 200 becomes
          // 0xC8C8.
          row[(x * channels + c) * 2] = static_cast<std::uint8_t>(v >> 8);
          row[(x * channels + c) * 2 + 1] = static_cast<std::uint8_t>(v & 0xFF);
        } else if (depth == 8) {
          row[x * channels + c] = samples[c];
        } else {  // low-bit grey: the top bits
          const int bit = x * depth;
          row[bit / 8] |=
              static_cast<std::uint8_t>((samples[c] >> (8 - depth)) << (8 - depth - bit % 8));
        }
      }
    }
  }
  // tRNS must be set before WriteAll because png_write_info emits it with the other header chunks.
  if (!paletteAlpha.empty())
    png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) rows[y] = data.data() + rowBytes * y;
  // Both structs are destroyed whether or not the write succeeded; out already holds everything
  // PngWrite appended.
  bool ok = WriteAll(png, info, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("PNG writer failed");
  return out;
}

}  // namespace qvgen
