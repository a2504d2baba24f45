/*
 * Renders named test pictures pixel by pixel, choosing the pattern by comparing the name at every
 * pixel, so an unknown name throws at the first pixel. The noise generator's seed restarts on
 * every call, which makes all patterns repeatable for a given name and size. CountColours counts
 * distinct packed RGB values with an early stop.
 */
#include "Patterns.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>

namespace qvgen {
namespace {

// Rounds to the nearest integer and saturates at 0 and 255.
std::uint8_t Clamp(double v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

// A colour from a small index: spread over the cube so neighbours differ.
void IndexColour(int index, int count, std::uint8_t* out) {
  // A multiplicative hash scatters red and green, while blue is index * 255 / (count - 1), which
  // differs for every index when count is 16 or 256, so distinct indices always give distinct
  // colours.
  std::uint32_t h = static_cast<std::uint32_t>(index) * 2654435761u + 12345u;
  if (count <= 2) {
    out[0] = out[1] = out[2] = index ? 255 : 0;
    return;
  }
  out[0] = static_cast<std::uint8_t>(h >> 24);
  out[1] = static_cast<std::uint8_t>(h >> 16);
  out[2] = static_cast<std::uint8_t>((index * 255) / (count - 1));
}

}  // namespace

std::vector<std::string> PatternNames() {
  return {"gradient", "smooth",   "checker",   "quadrants",
          "colors2",  "colors16", "colors256", "noise"};
}

RgbImage RenderPattern(const std::string& name, int width, int height) {
  if (width < 1 || height < 1) throw std::invalid_argument("pattern size must be at least 1 x 1");
  RgbImage img(width, height);
  // A one-pixel dimension divides by 1 instead of 0, leaving that ramp at 0.
  const double wd = width > 1 ? width - 1 : 1, hd = height > 1 ? height - 1 : 1;
  std::uint32_t seed = 0x9E3779B9u;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = img.row(y);
    for (int x = 0; x < width; ++x, p += 3) {
      if (name == "gradient") {
        p[0] = Clamp(x * 255.0 / wd);
        p[1] = Clamp(y * 255.0 / hd);
        // The sum of both ramps runs from 0 at the top left to 255 at the bottom right.
        p[2] = Clamp((x / wd + y / hd) * 127.5);
      } else if (name == "smooth") {
        p[0] = Clamp(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.04));
        p[1] = Clamp(128 + 100 * std::sin(x * 0.021 + y * 0.033 + 1));
        p[2] = Clamp(128 + 100 * std::cos((x + 2 * y) * 0.015));
      } else if (name == "checker") {
        bool on = ((x / 8) + (y / 8)) & 1;
        p[0] = on ? 240 : 20;
        p[1] = on ? 200 : 40;
        p[2] = on ? 30 : 160;
      } else if (name == "quadrants") {
        // With an odd width the middle column belongs to the right half: width 5 puts x = 2 on the
        // right.
        bool right = x >= width / 2, bottom = y >= height / 2;
        static const std::uint8_t kColours[4][3] = {
            {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        const std::uint8_t* c = kColours[(bottom ? 2 : 0) + (right ? 1 : 0)];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
      } else if (name == "colors2" || name == "colors16" || name == "colors256") {
        int count = name == "colors2" ? 2 : name == "colors16" ? 16 : 256;
        // Tiles are 3 pixels wide and 2 high, each tile row shifted by 7 indices; x = 7, y = 5
        // gives 2 + 14 = 16, which is index 0 of colors16.
        int index = ((x / 3) + (y / 2) * 7) % count;
        IndexColour(index, count, p);
      } else if (name == "noise") {
        // A 32-bit xorshift (shifts 13, 17, 5) whose top byte feeds each channel in turn, row by
        // row.
        for (int c = 0; c < 3; ++c) {
          seed ^= seed << 13;
          seed ^= seed >> 17;
          seed ^= seed << 5;
          p[c] = static_cast<std::uint8_t>(seed >> 24);
        }
      } else {
        throw std::invalid_argument("unknown pattern: " + name);
      }
    }
  }
  return img;
}

int CountColours(const RgbImage& image, int limit) {
  std::unordered_set<std::uint32_t> seen;
  // Stops before a trailing partial pixel.
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    seen.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    // The result is at most limit + 1, so any value above `limit` means only "more than limit".
    if (static_cast<int>(seen.size()) > limit) break;
  }
  return static_cast<int>(seen.size());
}

}  // namespace qvgen
