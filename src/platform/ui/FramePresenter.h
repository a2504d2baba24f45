// Private to this folder: puts 24-bit frames into a window in one transfer,
// through the X shared-memory extension where the server offers it (and
// QV_NO_XSHM is not 1), with plain XPutImage otherwise.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/picture/IEBitmap.h"

namespace qv::ui {

class FramePresenter {
 public:
  FramePresenter() = default;
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Draws a width x height area at (x, y) of the window: the bitmap's
  // pixels from its top-left corner, the background colour (0x00BBGGRR)
  // where the bitmap does not reach.
  void Present(Display* display, Window window, int x, int y, int width, int height,
               const TIEBitmap& bitmap, std::uint32_t background);
  bool UsesSharedMemory() const { return FShm; }

 private:
  void Prepare(Display* display, int width, int height);
  bool CreateSharedImage(Display* display, int width, int height, int slot);
  void Release();
  void Convert(const TIEBitmap& bitmap, std::uint32_t background);

  Display* FDisplay = nullptr;
  // With shared memory two images take turns: the next frame is converted
  // into one while the server still reads the other. Plain transfer uses
  // slot 0 only.
  XImage* FImages[2] = {nullptr, nullptr};
  XShmSegmentInfo FSegments[2]{};
  int FCurrent = 0;
  XImage* FImage = nullptr;  // the slot being written
  bool FShm = false;
  GC FGc = nullptr;
  Window FGcWindow = 0;
};

}  // namespace qv::ui
