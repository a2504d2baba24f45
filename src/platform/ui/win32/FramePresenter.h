// Private to win32/: puts the view's 24-bit frames into a device context
// (the show's own window, or a window a host gives us), each frame in one
// piece.
//
// A frame that stands for a window of a prepared picture (a copy the
// bitmap deferred, see TIEBitmap::Impl) is one BitBlt out of a DIB section
// that holds the whole picture, converted once, when a frame first shows
// it. Any other frame, and every frame when no DIB section of the picture
// can be had, is converted into a frame-sized DIB section and blitted.
#pragma once
#include "platform/ui/win32/Win32Internals.h"

#include "platform/picture/IEBitmap.h"

namespace qv::ui {

// A top-down 24-bit DIB section selected into a memory DC of its own.
class DibSection {
 public:
  DibSection() = default;
  ~DibSection() { Free(); }
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;
  // False when the system cannot give one of that size.
  bool Create(int width, int height);
  void Free();
  bool Empty() const { return FBitmap == nullptr; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  HDC Dc() const { return FDc; }
  std::uint8_t* Row(int y) { return FBits + static_cast<std::size_t>(y) * FStride; }

 private:
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  HDC FDc = nullptr;
  std::uint8_t* FBits = nullptr;
  std::size_t FStride = 0;
  int FWidth = 0, FHeight = 0;
};

// R G B rows (the engine's) into B G R (the DIB's): `columns` pixels.
void RgbToBgr(const std::uint8_t* source, std::uint8_t* target, int columns);

class FramePresenter {
 public:
  // Draws a width x height area at (x, y) of dc: the bitmap's pixels from
  // its top-left corner, the background colour (0x00BBGGRR) where the
  // bitmap does not reach.
  void Present(HDC dc, int x, int y, int width, int height, const TIEBitmap& bitmap,
               std::uint32_t background);
  // How the last frame went out: whole through the frame's DIB section, or
  // copied from the picture held in a DIB section.
  bool UsesSharedMemory() const { return !FFromHeldPicture; }
  bool UsesServerPicture() const { return FFromHeldPicture; }

 private:
  bool Hold(const TIEBitmap::Impl& source);

  DibSection FFrame;
  DibSection FPicture;
  std::uint64_t FPictureId = 0;
  std::uint64_t FRefusedId = 0;  // a picture no DIB section could hold
  bool FFromHeldPicture = false;
};

}  // namespace qv::ui
