// GIF through giflib: one frame, exact palette for pictures of up to 256
// colours, otherwise a 6x7x6 colour cube with Floyd-Steinberg dithering.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// giflib's output callback appends to the Bytes handed to EGifOpen and reports every byte written.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Indexes of the picture in `palette`; either exact or dithered to the cube.
std::vector<std::uint8_t> Indexes(const RgbImage& image, std::vector<std::uint8_t>& palette) {
  std::vector<std::uint8_t> idx(static_cast<std::size_t>(image.width) * image.height);
  // Pictures of up to 256 colours keep an exact palette. A runtime_error from ExactPalette sends
  // the picture to the colour cube instead.
  try {
    palette = ExactPalette(image, 256);
    return PaletteIndexes(image, palette);
  } catch (const std::runtime_error&) {
  }
  // The cube has 6 * 7 * 6 = 252 entries, with green getting seven levels; entry (r * 7 + g) * 6 +
  // b matches the index stored below.
  static const int kLevels[3] = {6, 7, 6};
  palette.clear();
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 7; ++g)
      for (int b = 0; b < 6; ++b) {
        // The levels are evenly spaced: red level 3 is 153 and green level 3 is 127.
        palette.push_back(static_cast<std::uint8_t>(r * 255 / 5));
        palette.push_back(static_cast<std::uint8_t>(g * 255 / 6));
        palette.push_back(static_cast<std::uint8_t>(b * 255 / 5));
      }
  // Floyd-Steinberg error diffusion over two rows of float errors.
  std::vector<float> err(static_cast<std::size_t>(image.width + 2) * 3 * 2, 0.0f);
  for (int y = 0; y < image.height; ++y) {
    // The two rows swap by the parity of y, and the next row is cleared before it collects error.
    float* cur = err.data() + static_cast<std::size_t>(y & 1) * (image.width + 2) * 3;
    float* next = err.data() + static_cast<std::size_t>((y + 1) & 1) * (image.width + 2) * 3;
    std::fill(next, next + static_cast<std::size_t>(image.width + 2) * 3, 0.0f);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.row(y) + x * 3;
      int level[3];
      float e[3];
      for (int c = 0; c < 3; ++c) {
        float v = std::clamp(p[c] + cur[(x + 1) * 3 + c], 0.0f, 255.0f);
        // Rounds to the nearest level: red 100 gives 100 * 5 / 255 + 0.5 = 2.46, so level 2 (102)
        // and an error of -2.
        level[c] = static_cast<int>(v * (kLevels[c] - 1) / 255.0f + 0.5f);
        e[c] = v - level[c] * 255.0f / (kLevels[c] - 1);
      }
      for (int c = 0; c < 3; ++c) {
        // Error goes 7/16 right, 3/16 below-left, 5/16 below and 1/16 below-right.
        cur[(x + 2) * 3 + c] += e[c] * 7 / 16;
        next[x * 3 + c] += e[c] * 3 / 16;
        next[(x + 1) * 3 + c] += e[c] * 5 / 16;
        next[(x + 2) * 3 + c] += e[c] * 1 / 16;
      }
      idx[static_cast<std::size_t>(y) * image.width + x] =
          static_cast<std::uint8_t>((level[0] * 7 + level[1]) * 6 + level[2]);
    }
  }
  return idx;
}

}  // namespace

Bytes EncodeGif(const RgbImage& image, const GifOptions& options) {
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> idx = Indexes(image, palette);
  int colours = static_cast<int>(palette.size() / 3);
  // The smallest colour table of 2^bits entries, at least 2, that holds the palette. The
  // 252-colour cube takes 8 bits, with the unused entries black.
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) throw std::runtime_error("GIF writer: out of memory");
  for (int i = 0; i < (1 << bits); ++i) {
    map->Colors[i].Red = i < colours ? palette[i * 3] : 0;
    map->Colors[i].Green = i < colours ? palette[i * 3 + 1] : 0;
    map->Colors[i].Blue = i < colours ? palette[i * 3 + 2] : 0;
  }
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) {
    GifFreeMapObject(map);
    throw std::runtime_error("GIF writer: cannot start");
  }
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map) != GIF_ERROR;
  // Transparency needs a graphics control extension ahead of the image descriptor.
  if (ok && options.transparentIndex >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = options.transparentIndex;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, options.interlaced, nullptr) !=
                 GIF_ERROR;
  if (ok) {
    auto putRow = [&](int y) {
      return EGifPutLine(gif, idx.data() + static_cast<std::size_t>(y) * image.width,
                         image.width) != GIF_ERROR;
    };
    // In interlaced mode the rows are handed over in pass order: passes start at rows 0, 4, 2 and
    // 1, with steps of 8, 8, 4 and 2.
    if (options.interlaced) {
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && ok; ++pass)
        for (int y = kStart[pass]; y < image.height && ok; y += kStep[pass]) ok = putRow(y);
    } else {
      for (int y = 0; y < image.height && ok; ++y) ok = putRow(y);
    }
  }
  // The file is closed and the map freed on both paths before any failure is thrown.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  if (!ok) throw std::runtime_error("GIF writer failed");
  return out;
}

}  // namespace qvgen
