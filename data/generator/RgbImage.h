// A plain 24-bit picture for the generator: rows top-down, R G B per pixel.
#pragma once
#include <cstdint>
#include <vector>

namespace qvgen {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3) {}
  std::uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width * 3; }
  const std::uint8_t* row(int y) const {
    return pixels.data() + static_cast<size_t>(y) * width * 3;
  }
};

}  // namespace qvgen
