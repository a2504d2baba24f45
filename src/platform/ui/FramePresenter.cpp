#include "platform/ui/FramePresenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <set>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/ui/FltkInternals.h"

namespace qv::ui {

namespace {

bool ShmWanted(Display* display) {
  const char* off = std::getenv("QV_NO_XSHM");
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
  while (gBusySegments.count(segment)) {
    XEvent event;
    XIfEvent(display, &event, IsCompletion, nullptr);
    MarkCompleted(display, &event);
  }
}

}  // namespace

FramePresenter::~FramePresenter() {
  Release();
  if (FGc && FDisplay) XFreeGC(FDisplay, FGc);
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
  const unsigned long rm = FImage->red_mask, gm = FImage->green_mask, bm = FImage->blue_mask;
  const int rs = ShiftOf(rm), gs = ShiftOf(gm), bs = ShiftOf(bm);
  // Channels of 8 bits in 32-bit pixels of this machine's byte order: the
  // common case, converted with plain stores.
  const bool direct =
      FImage->bits_per_pixel == 32 && (rm >> rs) == 0xFF && (gm >> gs) == 0xFF &&
      (bm >> bs) == 0xFF &&
      FImage->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  auto pixelOf = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) -> unsigned long {
    if (direct) return (r << rs) | (g << gs) | (b << bs);
    // Other depths: scale each channel to its mask.
    auto scale = [](std::uint32_t v, unsigned long mask, int shift) {
      unsigned long max = mask >> shift;
      return ((v * max + 127) / 255) << shift;
    };
    return scale(r, rm, rs) | scale(g, gm, gs) | scale(b, bm, bs);
  };
  const unsigned long fill =
      pixelOf(background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF);
  const bool rgb = bitmap.PixelFormat() == TIEPixelFormat::ie24RGB;
  const int copyWidth = rgb ? std::min(width, bitmap.Width()) : 0;
  const int copyHeight = rgb ? std::min(height, bitmap.Height()) : 0;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* source = row < copyHeight ? bitmap.ScanLine(row) : nullptr;
    int columns = source ? copyWidth : 0;
    if (direct) {
      auto* out = reinterpret_cast<std::uint32_t*>(FImage->data + static_cast<size_t>(row) *
                                                                      FImage->bytes_per_line);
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
    } else {
      for (int col = 0; col < columns; ++col, source += 3)
        XPutPixel(FImage, col, row, pixelOf(source[0], source[1], source[2]));
      for (int col = columns; col < width; ++col) XPutPixel(FImage, col, row, fill);
    }
  }
}

void FramePresenter::Present(Display* display, Window window, int x, int y, int width, int height,
                             const TIEBitmap& bitmap, std::uint32_t background) {
  if (width <= 0 || height <= 0) return;
  Prepare(display, width, height);
  if (!FGc || FGcWindow != window) {
    if (FGc) XFreeGC(display, FGc);
    FGc = XCreateGC(display, window, 0, nullptr);
    FGcWindow = window;
  }
  Convert(bitmap, background);
  if (FShm) {
    // The completion event says when the server has read the segment.
    XShmPutImage(display, window, FGc, FImage, 0, 0, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), True);
    gBusySegments.insert(FSegments[FCurrent].shmseg);
  } else {
    XPutImage(display, window, FGc, FImage, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
  }
  XFlush(display);
}

}  // namespace qv::ui
