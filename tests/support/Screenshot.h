// A picture of a screen area, as the tests on every system take it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::test {

// Pixels of a screen area, R G B per pixel, rows top-down.
struct Screenshot {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
  std::array<std::uint8_t, 3> Pixel(int x, int y) const {
    const std::uint8_t* p = Pixels.data() + (static_cast<size_t>(y) * Width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

}  // namespace qv::test
