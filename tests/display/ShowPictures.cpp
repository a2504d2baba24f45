/*
 * Builds test pictures from per-pixel rules, writes them as 24-bit BMP files, and computes the
 * frame the screen should show, so screenshots can be compared with exact expectations. Pixel is
 * the one rule used both by WriteBmp and by unstretched ExpectedFrame. Resampled frames instead
 * evaluate the ramp formula at the mapped source position, so they match only Ramp pictures.
 * DecodeColumn inverts the Coded rule, and MaxDifference compares two shots channel by channel.
 */
#include "ShowPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qv::test {

namespace {

// Little-endian, low byte first: 54 written as 4 bytes gives 36 00 00 00 hex.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Maps 0..length-1 linearly onto 0..255, rounded and clamped, so fractional or out-of-range
// positions are allowed; position 2 of length 5 gives 127.5, rounded to 128. A length of 1 or less
// gives 0 and avoids dividing by zero.
std::uint8_t Ramp(double position, int length) {
  if (length <= 1) return 0;
  const double value = position * 255.0 / (length - 1);
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::array<std::uint8_t, 3> TestPicture::Pixel(int x, int y) const {
  if (Kind == Pattern::Coded) {
    // For x = 300 and id 1, this gives R = 44 and G = 1 * 16 + 1 = 17; only the low 4 bits of x
    // div 256 are kept, so columns repeat every 4096.
    return {static_cast<std::uint8_t>(x & 0xFF),
            static_cast<std::uint8_t>(((x >> 8) & 0x0F) * 16 + Id),
            static_cast<std::uint8_t>(y & 0xFF)};
  }
  if (Kind == Pattern::Wide) {
    return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>((x >> 8) & 0xFF), 90};
  }
  return {Ramp(x, Width), static_cast<std::uint8_t>(40 * Id), Ramp(y, Height)};
}

void TestPicture::WriteBmp(const std::string& path) const {
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and is padded to 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(Width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(Height);
  std::string out = "BM";
  // The 54 header bytes are the 14-byte file header plus the 40-byte info header.
  PutLE(out, 54 + pixelBytes, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);  // BITMAPINFOHEADER
  PutLE(out, static_cast<std::uint32_t>(Width), 4);
  PutLE(out, static_cast<std::uint32_t>(Height), 4);  // positive: rows bottom-up
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);  // BI_RGB
  PutLE(out, pixelBytes, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  // Rows are written last first because the positive height declares bottom-up order.
  for (int y = Height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < Width; ++x) {
      const auto p = Pixel(x, y);
      // BMP stores each pixel as blue, green, red.
      row.push_back(static_cast<char>(p[2]));
      row.push_back(static_cast<char>(p[1]));
      row.push_back(static_cast<char>(p[0]));
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  WriteFile(path, out);
}

std::optional<CodedColumn> DecodeColumn(const std::array<std::uint8_t, 3>& pixel) {
  // The low 4 bits of G hold the id, and 0 is never a valid id (1 to 15). G = 17 and R = 44 decode
  // to id 1, column 44 + 256 * 1 = 300.
  const int id = pixel[1] & 0x0F;
  if (id == 0) return std::nullopt;
  return CodedColumn{pixel[0] + 256 * (pixel[1] >> 4), id};
}

int PreparedWidth(const TestPicture& picture, Stretch mode, int screenH) {
  if (mode == Stretch::None) return picture.Width;
  // Scales the width to the screen height, keeping the aspect ratio, truncated and at least 1:
  // 1200x700 on a screen 200 high gives 342.
  return std::max(1, picture.Width * screenH / picture.Height);
}

Screenshot ExpectedFrame(const TestPicture& picture, Stretch mode, int screenW, int screenH,
                         int position) {
  Screenshot frame;
  frame.Width = screenW;
  frame.Height = screenH;
  // Zero-filled, so pixels past the picture's end stay black.
  frame.Pixels.assign(static_cast<std::size_t>(screenW) * screenH * 3, 0);
  const int preparedW = PreparedWidth(picture, mode, screenH);
  const int source = std::max(position, 0);
  for (int y = 0; y < screenH; ++y) {
    // Columns stop where the prepared picture ends, so a pan near its end leaves black on the
    // right.
    for (int x = 0; x < screenW && source + x < preparedW; ++x) {
      std::array<std::uint8_t, 3> value{0, 0, 0};
      if (mode == Stretch::None) {
        // 1:1, centred vertically: black bands, or the middle rows.
        const int row = y - (screenH - picture.Height) / 2;
        if (row >= 0 && row < picture.Height) value = picture.Pixel(source + x, row);
      } else {
        // The ramp at the source position of a centre-aligned resampling.
        const double sx = (source + x + 0.5) * picture.Width / preparedW - 0.5;
        const double sy = (y + 0.5) * picture.Height / screenH - 0.5;
        value = {Ramp(sx, picture.Width), static_cast<std::uint8_t>(40 * picture.Id),
                 Ramp(sy, picture.Height)};
      }
      std::copy(value.begin(), value.end(),
                frame.Pixels.begin() + (static_cast<std::ptrdiff_t>(y) * screenW + x) * 3);
    }
  }
  return frame;
}

int MaxDifference(const Screenshot& a, const Screenshot& b, int margin) {
  // 256 exceeds any possible channel difference (at most 255), so a size mismatch always fails a
  // comparison against 0.
  if (a.Width != b.Width || a.Height != b.Height) return 256;
  int worst = 0;
  for (int y = margin; y < a.Height - margin; ++y) {
    for (int x = margin; x < a.Width - margin; ++x) {
      const auto pa = a.Pixel(x, y);
      const auto pb = b.Pixel(x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[c] - pb[c]));
    }
  }
  return worst;
}

}  // namespace qv::test
