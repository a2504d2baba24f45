// Private to this folder: puts the view's 24-bit frames into an X drawable
// (the show's own window, or a window a host gives us), each frame in one
// piece.
//
// A frame that stands for a window of a prepared picture (a copy the
// bitmap deferred, see TIEBitmap::Impl) is one copy inside the server, out
// of pixmaps that hold the whole picture; the picture goes up once, when a
// frame first shows it. Any other frame, and every frame when the server
// cannot hold the picture, is converted and sent whole: through the X
// shared-memory extension where the server offers it (and QV_NO_XSHM is not
// 1), with plain XPutImage otherwise.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

#include "platform/picture/IEBitmap.h"

namespace qv::ui {

// Frames sent through shared memory whose completion the server will never
// report (the target went and the request failed): none is waited for.
void ForgetPendingFrames();

class FramePresenter {
 public:
  FramePresenter() = default;
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Draws a width x height area at (x, y) of the target: the bitmap's
  // pixels from its top-left corner, the background colour (0x00BBGGRR)
  // where the bitmap does not reach. The target's size may change from one
  // call to the next.
  void Present(Display* display, Drawable target, int x, int y, int width, int height,
               const TIEBitmap& bitmap, std::uint32_t background);
  // The same frame drawn into a pixmap of its own, which the server puts
  // at (x, y) of the target window at refresh `msc` (X Present extension).
  // False when no pixmap was free (the server still holds every one): the
  // frame was not given.
  bool PresentAtRefresh(Display* display, Window target, int x, int y, int width, int height,
                        const TIEBitmap& bitmap, std::uint32_t background, std::uint64_t msc);
  // How the last frame went to the server.
  bool UsesSharedMemory() const { return !FFromServerPicture && FShm; }
  bool UsesServerPicture() const { return FFromServerPicture; }

 private:
  // The prepared picture in the server: pixmaps of at most 32767 columns
  // (the X limit) that overlap by a frame's width, so every frame lies
  // within one of them.
  struct ServerPicture {
    std::uint64_t contentId = 0;  // of the source bitmap; 0 = none
    int frameWidth = 0;
    int height = 0;
    int step = 0;  // columns from one pixmap's start to the next
    std::vector<Pixmap> tiles;
  };
  // True when the server holds the source for frames frameWidth wide,
  // uploading it first where needed; false when it cannot.
  bool HoldOnServer(Display* display, Drawable target, const TIEBitmap::Impl& source,
                    int frameWidth);
  bool Upload(Display* display, Drawable target, const TIEBitmap::Impl& source, int frameWidth);
  void FreeServerPicture();
  // The pixmap that holds the frame starting at `column`.
  std::size_t TileOf(int column) const;
  void CopyFromServer(Display* display, Drawable target, int x, int y, int width, int height,
                      const TIEBitmap::Impl& frame, std::uint32_t background);

  void Prepare(Display* display, int width, int height);
  bool CreateSharedImage(Display* display, int width, int height, int slot);
  void Release();
  void Convert(const TIEBitmap& bitmap, std::uint32_t background);
  void UseGc(Display* display, Drawable target);
  void Draw(Display* display, Drawable target, int x, int y, int width, int height,
            const TIEBitmap& bitmap, std::uint32_t background);
  void FreeRefreshPixmaps();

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
  Drawable FGcTarget = 0;
  Display* FGcDisplay = nullptr;

  ServerPicture FServer;
  // Where a frame across the join of a picture that goes round is put
  // together; freed with the picture.
  Pixmap FJoinPixmap = 0;
  int FJoinWidth = 0, FJoinHeight = 0;
  // Frames for a refresh to come: pixmaps of the frame's size taken in
  // turn, each busy until the server is done with it.
  static constexpr int kRefreshPixmaps = 4;
  Pixmap FRefreshPixmaps[kRefreshPixmaps] = {};
  int FRefreshWidth = 0, FRefreshHeight = 0;
  int FNextRefreshPixmap = 0;
  std::uint32_t FPresentSerial = 0;
  XID FUpdateRegion = 0;  // the part of a picture's pixmap a frame shows
  std::uint64_t FRefusedId = 0;  // a picture the server could not hold
  bool FFromServerPicture = false;
};

}  // namespace qv::ui
