/*
 * Builds an exact palette of a picture's distinct colours and maps each pixel to its entry. Both
 * functions key colours by packing R, G and B into one 24-bit number, so PaletteIndexes finds the
 * entries ExactPalette recorded.
 */
#include <stdexcept>
#include <unordered_map>

#include "Encoders.h"

namespace qvgen {
namespace {

std::uint32_t Key(const std::uint8_t* p) { return p[0] << 16 | p[1] << 8 | p[2]; }

}  // namespace

std::vector<std::uint8_t> ExactPalette(const RgbImage& image, int limit) {
  std::vector<std::uint8_t> palette;
  std::unordered_map<std::uint32_t, int> seen;
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    const std::uint8_t* p = &image.pixels[i];
    if (seen.count(Key(p))) continue;
    // The limit is checked only when a new colour appears; at limit 16 the seventeenth distinct
    // colour throws.
    if (static_cast<int>(seen.size()) >= limit)
      throw std::runtime_error("the picture has more than " + std::to_string(limit) + " colours");
    seen[Key(p)] = static_cast<int>(seen.size());
    palette.insert(palette.end(), p, p + 3);
  }
  return palette;
}

std::vector<std::uint8_t> PaletteIndexes(const RgbImage& image,
                                         const std::vector<std::uint8_t>& palette) {
  std::unordered_map<std::uint32_t, int> index;
  for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
    index.emplace(Key(&palette[i]), static_cast<int>(i / 3));
  std::vector<std::uint8_t> out(image.pixels.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto it = index.find(Key(&image.pixels[i * 3]));
    out[i] = it == index.end() ? 0 : static_cast<std::uint8_t>(it->second);
  }
  return out;
}

}  // namespace qvgen
