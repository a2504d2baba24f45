#include "platform/ui/posix/FramePresenter.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xpresent.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/core/System.h"
#include "platform/core/TestSwitches.h"
#include "platform/picture/PictureSource.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/PresentClock.h"

namespace qv::ui {

namespace {

// QV_NO_XSHM lets the tests try the plain transfer on any server; it is a
// test switch, which an installed program does not have.
bool ShmWanted(Display* display) {
  const char* off = TestSwitch(TTestSwitch::NoXShm);
  if (off && std::strcmp(off, "1") == 0) return false;
  return XShmQueryExtension(display);
}

int ShiftOf(unsigned long mask) { return mask ? std::countr_zero(mask) : 0; }

// R G B bytes to the usual visual's 32-bit pixels (0x00RRGGBB), four at a
// time with one byte shuffle. Returns how many pixels it converted; it never
// reads past the row, so the caller converts the last few.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) int RgbToXrgbShuffled(const std::uint8_t* source,
                                                       std::uint32_t* out, int columns) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  int col = 0;
  // A load takes 16 bytes for the 12 it converts: stop while 16 remain.
  for (; col + 6 <= columns; col += 4) {
    __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + col * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + col), _mm_shuffle_epi8(rgb, order));
  }
  return col;
}
bool HaveShuffle() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#else
int RgbToXrgbShuffled(const std::uint8_t*, std::uint32_t*, int) { return 0; }
bool HaveShuffle() { return false; }
#endif

// The server's pixel layout of an image, and 24-bit rows converted to it.
class PixelLayout {
 public:
  explicit PixelLayout(const XImage& image)
      : rm(image.red_mask),
        gm(image.green_mask),
        bm(image.blue_mask),
        rs(ShiftOf(rm)),
        gs(ShiftOf(gm)),
        bs(ShiftOf(bm)) {
    // Channels of 8 bits in 32-bit pixels of this machine's byte order: the
    // common case, converted with plain stores.
    direct = image.bits_per_pixel == 32 && (rm >> rs) == 0xFF && (gm >> gs) == 0xFF &&
             (bm >> bs) == 0xFF &&
             image.byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  }

  unsigned long Pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
    if (direct) return (r << rs) | (g << gs) | (b << bs);
    // Other depths: scale each channel to its mask.
    auto scale = [](std::uint32_t v, unsigned long mask, int shift) {
      unsigned long max = mask >> shift;
      return ((v * max + 127) / 255) << shift;
    };
    return scale(r, rm, rs) | scale(g, gm, gs) | scale(b, bm, bs);
  }
  // A TColor (0x00BBGGRR).
  unsigned long Colour(std::uint32_t colour) const {
    return Pixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  }

  // Row `row` of the image: `columns` pixels from R G B bytes, the fill
  // pixel in the rest.
  void Row(const std::uint8_t* source, int columns, XImage* image, int row,
           unsigned long fill) const {
    const int width = image->width;
    if (!direct) {
      for (int col = 0; col < columns; ++col, source += 3)
        XPutPixel(image, col, row, Pixel(source[0], source[1], source[2]));
      for (int col = columns; col < width; ++col) XPutPixel(image, col, row, fill);
      return;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(image->data +
                                                 static_cast<size_t>(row) * image->bytes_per_line);
    int col = 0;
    if (rs == 16 && gs == 8 && bs == 0 && std::endian::native == std::endian::little &&
        HaveShuffle()) {
      col = RgbToXrgbShuffled(source, out, columns);
      source += static_cast<size_t>(col) * 3;
    }
    if (rs == 16 && gs == 8 && bs == 0) {
      // The usual visual: R G B bytes read as one word, reversed, and
      // shifted are the pixel. The row's last pixel is read byte by byte,
      // so no read goes past the row.
      for (; col + 1 < columns; ++col, source += 3) {
        std::uint32_t word;
        std::memcpy(&word, source, 4);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
        out[col] = word >> 8;
      }
    }
    for (; col < columns; ++col, source += 3)
      out[col] = (std::uint32_t{source[0]} << rs) | (std::uint32_t{source[1]} << gs) |
                 (std::uint32_t{source[2]} << bs);
    for (col = columns; col < width; ++col) out[col] = static_cast<std::uint32_t>(fill);
  }

 private:
  unsigned long rm, gm, bm;
  int rs, gs, bs;
  bool direct = false;
};

// Segments the server may still be reading, until its completion event for
// them arrives. The event may be read by FLTK's loop or by a wait below;
// either marks it.
std::set<ShmSeg> gBusySegments;

int CompletionType(Display* display) { return XShmGetEventBase(display) + ShmCompletion; }

void MarkCompleted(Display* display, XEvent* event) {
  if (event->type == CompletionType(display))
    gBusySegments.erase(reinterpret_cast<XShmCompletionEvent*>(event)->shmseg);
}

int CompletionHandler(void* event, void*) {
  if (fl_display) MarkCompleted(fl_display, static_cast<XEvent*>(event));
  return 0;  // FLTK ignores the event itself
}

Bool IsCompletion(Display* display, XEvent* event, XPointer) {
  return event->type == CompletionType(display);
}

void WaitUntilRead(Display* display, ShmSeg segment) {
  // Polled rather than blocked on: a request about a target that has gone
  // fails, its completion never comes, and the error (read meanwhile)
  // clears the segment. A server that says nothing for a second is not
  // waited for any longer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (gBusySegments.count(segment)) {
    XEvent event;
    if (XCheckIfEvent(display, &event, IsCompletion, nullptr)) {
      MarkCompleted(display, &event);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      gBusySegments.erase(segment);
      break;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 5);
  }
}

}  // namespace

void ForgetPendingFrames() { gBusySegments.clear(); }

FramePresenter::~FramePresenter() {
  Release();
  if (FDisplay) FreeServerPicture();
  if (FDisplay) FreeRefreshPixmaps();
  if (FGc) XFreeGC(FGcDisplay, FGc);
}

void FramePresenter::Release() {
  if (FShm) XSync(FDisplay, False);
  for (int slot = 0; slot < 2; ++slot) {
    XImage*& image = FImages[slot];
    if (!image) continue;
    if (FShm) {
      gBusySegments.erase(FSegments[slot].shmseg);
      XShmDetach(FDisplay, &FSegments[slot]);
      XSync(FDisplay, False);
      shmdt(FSegments[slot].shmaddr);
      image->data = nullptr;
    }
    XDestroyImage(image);
    image = nullptr;
  }
  FImage = nullptr;
  FShm = false;
  FCurrent = 0;
}

bool FramePresenter::CreateSharedImage(Display* display, int width, int height, int slot) {
  XShmSegmentInfo& segment = FSegments[slot];
  XImage* image = XShmCreateImage(
      display, fl_visual->visual, static_cast<unsigned>(fl_visual->depth), ZPixmap, nullptr,
      &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return false;
  segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : (void*)-1;
  bool attached = false;
  if (address != (void*)-1) {
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = False;
    // A server on another machine refuses the segment (BadAccess).
    attached = Trapped([&] { return XShmAttach(display, &segment) != 0; });
  }
  // Marked for removal now: it goes away with the last user, a crash included.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (attached) {
    FImages[slot] = image;
    return true;
  }
  if (address != (void*)-1) shmdt(address);
  image->data = nullptr;
  XDestroyImage(image);
  return false;
}

void FramePresenter::Prepare(Display* display, int width, int height) {
  if (FImage && FDisplay == display && FImage->width == width && FImage->height == height) {
    if (FShm) {
      FCurrent = 1 - FCurrent;
      // Its last transfer must be read before the segment is written again.
      WaitUntilRead(display, FSegments[FCurrent].shmseg);
      FImage = FImages[FCurrent];
    }
    return;
  }
  Release();
  FDisplay = display;
  if (ShmWanted(display)) {
    static const bool handlerAdded = (Fl::add_system_handler(CompletionHandler, nullptr), true);
    (void)handlerAdded;
    FShm = CreateSharedImage(display, width, height, 0) &&
           CreateSharedImage(display, width, height, 1);
    if (FShm) {
      FImage = FImages[0];
      return;
    }
    // Half made: undo what was attached, then fall back to plain transfer.
    FShm = true;
    Release();
    FDisplay = display;
  }
  FImage =
      XCreateImage(display, fl_visual->visual, static_cast<unsigned>(fl_visual->depth), ZPixmap, 0,
                   nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!FImage) throw Exception("Cannot create a frame image");
  FImage->data =
      static_cast<char*>(std::malloc(static_cast<size_t>(FImage->bytes_per_line) * height));
  if (!FImage->data) {
    XDestroyImage(FImage);
    FImage = nullptr;
    throw Exception("Not enough memory for a frame image");
  }
  FImages[0] = FImage;
}

void FramePresenter::Convert(const TIEBitmap& bitmap, std::uint32_t background) {
  const int width = FImage->width, height = FImage->height;
  const PixelLayout layout(*FImage);
  const unsigned long fill = layout.Colour(background);
  const bool rgb = bitmap.PixelFormat() == TIEPixelFormat::ie24RGB;
  const int copyWidth = rgb ? std::min(width, bitmap.Width()) : 0;
  const int copyHeight = rgb ? std::min(height, bitmap.Height()) : 0;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* source = row < copyHeight ? bitmap.ScanLine(row) : nullptr;
    layout.Row(source, source ? copyWidth : 0, FImage, row, fill);
  }
}

void FramePresenter::UseGc(Display* display, Drawable target) {
  if (FGc && FGcTarget == target && FGcDisplay == display) return;
  if (FGc) XFreeGC(FGcDisplay, FGc);
  // No exposure events: copies come from pixmaps, which are never obscured.
  XGCValues values{};
  values.graphics_exposures = False;
  FGc = XCreateGC(display, target, GCGraphicsExposures, &values);
  FGcTarget = target;
  FGcDisplay = display;
}

void FramePresenter::Present(Display* display, Drawable target, int x, int y, int width, int height,
                             const TIEBitmap& bitmap, std::uint32_t background) {
  if (width <= 0 || height <= 0) return;
  UseGc(display, target);
  Draw(display, target, x, y, width, height, bitmap, background);
}

void FramePresenter::FreeRefreshPixmaps() {
  if (FUpdateRegion) XFixesDestroyRegion(FDisplay, FUpdateRegion);
  FUpdateRegion = 0;
  for (Pixmap& pixmap : FRefreshPixmaps) {
    if (!pixmap) continue;
    ForgetPixmap(pixmap);
    XFreePixmap(FDisplay, pixmap);
    pixmap = 0;
  }
}

bool FramePresenter::PresentAtRefresh(Display* display, Window target, int x, int y, int width,
                                      int height, const TIEBitmap& bitmap,
                                      std::uint32_t background, std::uint64_t msc) {
  if (width <= 0 || height <= 0) return true;
  UseGc(display, target);
  // A window of the picture the server holds that covers the whole view:
  // the server copies it at the refresh straight from the picture's pixmap,
  // one copy per frame as without the display's clock. (The pixmaps are
  // never drawn again; the server keeps one that is freed meanwhile until
  // it is done with it.)
  const TIEBitmap::Impl& frame = bitmap.Internals();
  if (frame.windowSource && HoldOnServer(display, target, *frame.windowSource, frame.width) &&
      frame.width >= width && frame.height >= height &&
      frame.windowX + width <= frame.windowSource->width) {
    const std::size_t tile = TileOf(frame.windowX);
    const int left = frame.windowX - static_cast<int>(tile) * FServer.step;
    XRectangle area{static_cast<short>(left), static_cast<short>(frame.windowY),
                    static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    if (!FUpdateRegion) FUpdateRegion = XFixesCreateRegion(display, &area, 1);
    else XFixesSetRegion(display, FUpdateRegion, &area, 1);
    XPresentPixmap(display, target, FServer.tiles[tile], ++FPresentSerial, None, FUpdateRegion,
                   x - left, y - frame.windowY, None, None, None, PresentOptionNone, msc, 0, 0,
                   nullptr, 0);
    FFromServerPicture = true;
    XFlush(display);
    return true;
  }
  if (FDisplay != display || FRefreshWidth != width || FRefreshHeight != height) {
    if (FDisplay == display) FreeRefreshPixmaps();
    FDisplay = display;
    FRefreshWidth = width;
    FRefreshHeight = height;
  }
  // The next pixmap in turn, or any other the server is done with.
  int slot = -1;
  for (int i = 0; i < kRefreshPixmaps && slot < 0; ++i) {
    const int candidate = (FNextRefreshPixmap + i) % kRefreshPixmaps;
    if (!FRefreshPixmaps[candidate] || !PixmapBusy(FRefreshPixmaps[candidate])) slot = candidate;
  }
  if (slot < 0) return false;
  FNextRefreshPixmap = (slot + 1) % kRefreshPixmaps;
  Pixmap& pixmap = FRefreshPixmaps[slot];
  if (!pixmap)
    pixmap = XCreatePixmap(display, target, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), static_cast<unsigned>(fl_visual->depth));
  Draw(display, pixmap, 0, 0, width, height, bitmap, background);
  XPresentPixmap(display, target, pixmap, ++FPresentSerial, None, None, x, y, None, None, None,
                 PresentOptionNone, msc, 0, 0, nullptr, 0);
  MarkPixmapBusy(pixmap);
  XFlush(display);
  return true;
}

void FramePresenter::Draw(Display* display, Drawable target, int x, int y, int width, int height,
                          const TIEBitmap& bitmap, std::uint32_t background) {
  const TIEBitmap::Impl& frame = bitmap.Internals();
  if (frame.windowSource && HoldOnServer(display, target, *frame.windowSource, frame.width)) {
    CopyFromServer(display, target, x, y, width, height, frame, background);
    FFromServerPicture = true;
    XFlush(display);
    return;
  }
  FFromServerPicture = false;
  Prepare(display, width, height);
  Convert(bitmap, background);  // reading the rows copies a deferred window
  if (FShm) {
    // The completion event says when the server has read the segment.
    XShmPutImage(display, target, FGc, FImage, 0, 0, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), True);
    gBusySegments.insert(FSegments[FCurrent].shmseg);
  } else {
    XPutImage(display, target, FGc, FImage, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
  }
  XFlush(display);
}

void FramePresenter::CopyFromServer(Display* display, Drawable target, int x, int y, int width,
                                    int height, const TIEBitmap::Impl& frame,
                                    std::uint32_t background) {
  const int copyWidth = std::min(width, frame.width), copyHeight = std::min(height, frame.height);
  // Columns [from, from + count) of the picture to (toX, toY) of `to`; each
  // piece lies within one pixmap, the tiles overlapping by a frame's width.
  auto copyColumns = [&](Drawable to, int from, int count, int toX, int toY) {
    const std::size_t tile = TileOf(from);
    const int tileStart = static_cast<int>(tile) * FServer.step;
    XCopyArea(display, FServer.tiles[tile], to, FGc, from - tileStart, frame.windowY,
              static_cast<unsigned>(count), static_cast<unsigned>(copyHeight), toX, toY);
  };
  const int first = std::min(copyWidth, frame.windowSource->width - frame.windowX);
  if (first >= copyWidth) {
    copyColumns(target, frame.windowX, copyWidth, x, y);
  } else {
    // A window across the join of a picture that goes round: its end, then
    // its start, put together off screen so that the window changes in one
    // copy (nobody sees the one piece without the other).
    if (!FJoinPixmap || FJoinWidth != copyWidth || FJoinHeight != copyHeight) {
      if (FJoinPixmap) XFreePixmap(display, FJoinPixmap);
      FJoinPixmap = XCreatePixmap(display, target, static_cast<unsigned>(copyWidth),
                                  static_cast<unsigned>(copyHeight),
                                  static_cast<unsigned>(fl_visual->depth));
      FJoinWidth = copyWidth;
      FJoinHeight = copyHeight;
    }
    copyColumns(FJoinPixmap, frame.windowX, first, 0, 0);
    copyColumns(FJoinPixmap, 0, copyWidth - first, first, 0);
    XCopyArea(display, FJoinPixmap, target, FGc, 0, 0, static_cast<unsigned>(copyWidth),
              static_cast<unsigned>(copyHeight), x, y);
  }
  if (copyWidth == width && copyHeight == height) return;
  // Where the bitmap does not reach: the background, which does not change
  // from frame to frame.
  XImage probe{};
  probe.red_mask = fl_visual->visual->red_mask;
  probe.green_mask = fl_visual->visual->green_mask;
  probe.blue_mask = fl_visual->visual->blue_mask;
  XSetForeground(display, FGc, PixelLayout(probe).Colour(background));
  if (copyWidth < width)
    XFillRectangle(display, target, FGc, x + copyWidth, y, static_cast<unsigned>(width - copyWidth),
                   static_cast<unsigned>(height));
  if (copyHeight < height)
    XFillRectangle(display, target, FGc, x, y + copyHeight, static_cast<unsigned>(copyWidth),
                   static_cast<unsigned>(height - copyHeight));
}

std::size_t FramePresenter::TileOf(int column) const {
  return std::min<std::size_t>(static_cast<std::size_t>(column / FServer.step),
                               FServer.tiles.size() - 1);
}

bool FramePresenter::HoldOnServer(Display* display, Drawable target, const TIEBitmap::Impl& source,
                                  int frameWidth) {
  if (FServer.contentId == source.contentId && FServer.frameWidth == frameWidth &&
      FDisplay == display)
    return true;
  if (FRefusedId == source.contentId) return false;
  FreeServerPicture();
  FDisplay = display;
  if (Upload(display, target, source, frameWidth)) return true;
  FreeServerPicture();
  FRefusedId = source.contentId;
  return false;
}

void FramePresenter::FreeServerPicture() {
  for (Pixmap pixmap : FServer.tiles) XFreePixmap(FDisplay, pixmap);
  if (FJoinPixmap) XFreePixmap(FDisplay, FJoinPixmap);
  FJoinPixmap = 0;
  FServer = ServerPicture{};
}

bool FramePresenter::Upload(Display* display, Drawable target, const TIEBitmap::Impl& source,
                            int frameWidth) {
  // The X protocol's limit for a pixmap's side.
  constexpr int kMaxSide = 32767;
  // Beyond this the server's memory is better spent elsewhere: such a
  // picture goes through the frame transfer instead.
  constexpr std::uint64_t kMaxServerBytes = std::uint64_t{1} << 30;
  const int pictureWidth = source.width, height = source.height;
  if (source.format != TIEPixelFormat::ie24RGB || !source.pixels || height > kMaxSide ||
      frameWidth <= 0 || frameWidth > kMaxSide / 2 || frameWidth > pictureWidth ||
      std::uint64_t{4} * static_cast<std::uint64_t>(pictureWidth) * height > kMaxServerBytes)
    return false;
  const unsigned depth = static_cast<unsigned>(fl_visual->depth);

  ServerPicture picture;
  picture.frameWidth = frameWidth;
  picture.height = height;
  picture.step = pictureWidth <= kMaxSide ? kMaxSide : kMaxSide - frameWidth;

  // Rows go up in strips of about 4 MB, converted the way frames are.
  XImage* strip = XCreateImage(display, fl_visual->visual, depth, ZPixmap, 0, nullptr,
                               static_cast<unsigned>(std::min(pictureWidth, kMaxSide)), 1, 32, 0);
  if (!strip) return false;
  const int stripRows = std::clamp((4 << 20) / strip->bytes_per_line, 1, height);
  XDestroyImage(strip);
  strip = XCreateImage(display, fl_visual->visual, depth, ZPixmap, 0, nullptr,
                       static_cast<unsigned>(std::min(pictureWidth, kMaxSide)),
                       static_cast<unsigned>(stripRows), 32, 0);
  if (!strip) return false;
  strip->data =
      static_cast<char*>(std::malloc(static_cast<size_t>(strip->bytes_per_line) * stripRows));
  if (!strip->data) {
    XDestroyImage(strip);
    return false;
  }
  const PixelLayout layout(*strip);

  // A server short of memory refuses a pixmap (BadAlloc): trapped, and the
  // picture goes the other way.
  const bool done = Trapped([&] {
    for (int start = 0;; start += picture.step) {
      const int width = std::min(kMaxSide, pictureWidth - start);
      const Pixmap pixmap = XCreatePixmap(display, target, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), depth);
      picture.tiles.push_back(pixmap);
      for (int row = 0; row < height; row += stripRows) {
        const int rows = std::min(stripRows, height - row);
        for (int i = 0; i < rows; ++i)
          layout.Row(source.pixels.get() + source.rowBytes * (row + i) +
                         static_cast<std::size_t>(start) * 3,
                     width, strip, i, 0);
        XPutImage(display, pixmap, FGc, strip, 0, 0, 0, row, static_cast<unsigned>(width),
                  static_cast<unsigned>(rows));
      }
      if (start + width >= pictureWidth) break;
    }
    return true;
  });
  XDestroyImage(strip);  // frees the data too
  picture.contentId = source.contentId;
  FServer = std::move(picture);
  return done;
}

}  // namespace qv::ui
