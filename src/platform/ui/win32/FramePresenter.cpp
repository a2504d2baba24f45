/*
 * Converts the view's 24-bit RGB frames into GDI DIB sections and blits them into a device
 * context. A DibSection owns a top-down 24-bit bitmap selected into a memory DC of its own, and it
 * is kept while its size stays the same. FramePresenter::Present first asks Hold to keep the whole
 * picture behind a deferred window. Hold converts that picture once and remembers it by content
 * id, so later frames of the same picture are plain BitBlts out of it. Any other frame is
 * converted row by row into a frame-sized DibSection. In both cases the part of the requested area
 * the pixels do not cover is filled with the background colour.
 */
#include "platform/ui/win32/FramePresenter.h"

#include <algorithm>

#include "platform/picture/PictureSource.h"

namespace qv::ui {

bool DibSection::Create(int width, int height) {
  // A section of the same size is reused with its pixels left as they were; any other size frees
  // the old one first.
  if (FBitmap && FWidth == width && FHeight == height) return true;
  Free();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the engine's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FBitmap) return false;
  FDc = CreateCompatibleDC(nullptr);
  FOld = SelectObject(FDc, FBitmap);
  FBits = static_cast<std::uint8_t*>(bits);
  // DIB rows are padded to 4 bytes: a width of 5 needs 15 bytes and gets a stride of 16.
  FStride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  FWidth = width;
  FHeight = height;
  return true;
}

void DibSection::Free() {
  if (!FBitmap) return;
  // The original bitmap is selected back first, so the DIB section is no longer in a DC when it is
  // deleted.
  SelectObject(FDc, FOld);
  DeleteDC(FDc);
  DeleteObject(FBitmap);
  FBitmap = nullptr;
  FDc = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
}

void RgbToBgr(const std::uint8_t* source, std::uint8_t* target, int columns) {
  for (int col = 0; col < columns; ++col, source += 3, target += 3) {
    target[0] = source[2];
    target[1] = source[1];
    target[2] = source[0];
  }
}

namespace {

void FillArea(HDC dc, int left, int top, int right, int bottom, std::uint32_t colour) {
  if (right <= left || bottom <= top) return;
  RECT area{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

}  // namespace

bool FramePresenter::Hold(const TIEBitmap::Impl& source) {
  if (source.contentId == FPictureId && !FPicture.Empty()) return true;
  // A content id that once failed is not tried again, so a picture too large for a DIB section
  // costs only one failed Create.
  if (source.contentId == FRefusedId) return false;
  if (source.format != TIEPixelFormat::ie24RGB || !source.pixels ||
      !FPicture.Create(source.width, source.height)) {
    FPicture.Free();
    FPictureId = 0;
    FRefusedId = source.contentId;
    return false;
  }
  // Source rows are rowBytes apart, which may be more than width*3; the DIB rows use their own
  // padded stride.
  for (int row = 0; row < source.height; ++row)
    RgbToBgr(source.pixels.get() + static_cast<std::size_t>(row) * source.rowBytes,
             FPicture.Row(row), source.width);
  GdiFlush();
  FPictureId = source.contentId;
  return true;
}

void FramePresenter::Present(HDC dc, int x, int y, int width, int height, const TIEBitmap& bitmap,
                             std::uint32_t background) {
  if (width <= 0 || height <= 0) return;
  const TIEBitmap::Impl& frame = bitmap.Internals();
  int copyWidth = 0, copyHeight = 0;
  if (frame.windowSource && Hold(*frame.windowSource)) {
    copyWidth = std::min(width, frame.width);
    copyHeight = std::min(height, frame.height);
    // A window across the join of a wrapping picture: its end, then its start.
    const int first = std::min(copyWidth, frame.windowSource->width - frame.windowX);
    BitBlt(dc, x, y, first, copyHeight, FPicture.Dc(), frame.windowX, frame.windowY, SRCCOPY);
    if (first < copyWidth)
      BitBlt(dc, x + first, y, copyWidth - first, copyHeight, FPicture.Dc(), 0, frame.windowY,
             SRCCOPY);
    FFromHeldPicture = true;
  } else {
    FFromHeldPicture = false;
    const bool rgb = bitmap.PixelFormat() == TIEPixelFormat::ie24RGB;
    copyWidth = rgb ? std::min(width, bitmap.Width()) : 0;
    copyHeight = rgb ? std::min(height, bitmap.Height()) : 0;
    if (copyWidth > 0 && copyHeight > 0) {
      // Unlike a failure in Hold, which falls back to this path, failing to make the frame-sized
      // section is an error.
      if (!FFrame.Create(copyWidth, copyHeight))
        throw Exception("Cannot create a frame bitmap: " + SystemErrorText(GetLastError()));
      // Reading the rows copies a deferred window.
      for (int row = 0; row < copyHeight; ++row)
        RgbToBgr(bitmap.ScanLine(row), FFrame.Row(row), copyWidth);
      GdiFlush();
      BitBlt(dc, x, y, copyWidth, copyHeight, FFrame.Dc(), 0, 0, SRCCOPY);
    }
  }
  // The background where the bitmap does not reach.
  FillArea(dc, x + copyWidth, y, x + width, y + height, background);
  FillArea(dc, x, y + copyHeight, x + copyWidth, y + height, background);
  GdiFlush();
}

}  // namespace qv::ui
