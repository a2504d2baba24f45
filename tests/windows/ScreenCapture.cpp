/*
 * Blits a rectangle of a device context into a 24-bit top-down DIB section, then repacks its rows
 * into a Screenshot's tight R G B buffer; CaptureScreen does this on the screen's DC and releases
 * it afterwards.
 */
#include "ScreenCapture.h"

#include <cstddef>
#include <cstdint>

namespace qv::wintest {

qv::test::Screenshot Capture(HDC source, int x, int y, int width, int height) {
  qv::test::Screenshot shot;
  shot.Width = width;
  shot.Height = height;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 of bits is the top row.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(source);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  // Ensures the blit has reached the bits before they are read.
  GdiFlush();
  // Rows are padded to four bytes: width 5 takes 15 bytes and is read with a stride of 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  shot.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int row = 0; row < height; ++row) {
    const auto* in = static_cast<const std::uint8_t*>(bits) + row * stride;
    std::uint8_t* out = shot.Pixels.data() + static_cast<std::size_t>(row) * width * 3;
    for (int col = 0; col < width; ++col, in += 3, out += 3) {
      // The DIB stores B G R, swapped here into R G B.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(dib);
  return shot;
}

qv::test::Screenshot CaptureScreen(int x, int y, int width, int height) {
  HDC screen = GetDC(nullptr);
  qv::test::Screenshot shot = Capture(screen, x, y, width, height);
  ReleaseDC(nullptr, screen);
  return shot;
}

}  // namespace qv::wintest
