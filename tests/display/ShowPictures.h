// The show tests' pictures, on every system: test pictures whose every pixel
// the test knows, and the frame the screen must show.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "support/Screenshot.h"

namespace qv::test {

// A test picture: 24-bit pixels made by a rule the test can evaluate.
struct TestPicture {
  enum class Pattern {
    // Every column and the picture id can be read back from one pixel:
    // R = x mod 256, G = 16 * (x div 256 mod 16) + id, B = y mod 256.
    Coded,
    // Smooth ramps, for resampled frames: R rises along x, B along y,
    // G = 40 * id.
    Ramp,
    // Wide pictures (to 65535 columns): R = x mod 256, G = x div 256 mod 256,
    // B = 90.
    Wide,
  };
  int Width = 0;
  int Height = 0;
  int Id = 1;  // 1 to 15
  Pattern Kind = Pattern::Coded;

  std::array<std::uint8_t, 3> Pixel(int x, int y) const;
  // Writes an uncompressed 24-bit BMP file.
  void WriteBmp(const std::string& path) const;
};

// Column and id of a Coded picture's pixel; nullopt for black.
struct CodedColumn {
  int X = 0;
  int Id = 0;
};
std::optional<CodedColumn> DecodeColumn(const std::array<std::uint8_t, 3>& pixel);

// Stretch modes, as the settings store them.
enum class Stretch { None = 0, Fast = 1, Quality = 2 };

// The expected frame of a picture on a screenW x screenH screen, the pan at
// column position, in the given stretch mode. For Ramp pictures in a
// resampling mode the values are the exact ramp at the resampled position.
Screenshot ExpectedFrame(const TestPicture& picture, Stretch mode, int screenW, int screenH,
                         int position);
// Width of the prepared picture on a screen screenH high.
int PreparedWidth(const TestPicture& picture, Stretch mode, int screenH);

// Largest channel difference between two shots of one size, over the
// pixels at least margin away from every edge.
int MaxDifference(const Screenshot& a, const Screenshot& b, int margin = 0);

}  // namespace qv::test
