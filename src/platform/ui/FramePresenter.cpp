#include "platform/ui/FramePresenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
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

}  // namespace

FramePresenter::~FramePresenter() {
  Release();
  if (FGc && FDisplay) XFreeGC(FDisplay, FGc);
}

void FramePresenter::Release() {
  if (!FImage) return;
  if (FShm) {
    XShmDetach(FDisplay, &FSegment);
    XSync(FDisplay, False);
    shmdt(FSegment.shmaddr);
    FImage->data = nullptr;
  }
  XDestroyImage(FImage);
  FImage = nullptr;
  FShm = false;
  FShmBusy = false;
}

void FramePresenter::Prepare(Display* display, int width, int height) {
  if (FImage && FDisplay == display && FImage->width == width && FImage->height == height) {
    if (FShmBusy) {
      // The last transfer must be read before the segment is written again.
      XSync(display, False);
      FShmBusy = false;
    }
    return;
  }
  Release();
  FDisplay = display;
  Visual* visual = fl_visual->visual;
  int depth = fl_visual->depth;
  if (ShmWanted(display)) {
    FImage =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &FSegment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (FImage) {
      FSegment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(FImage->bytes_per_line) * height,
                              IPC_CREAT | 0600);
      void* address = FSegment.shmid >= 0 ? shmat(FSegment.shmid, nullptr, 0) : (void*)-1;
      bool attached = false;
      if (address != (void*)-1) {
        FSegment.shmaddr = FImage->data = static_cast<char*>(address);
        FSegment.readOnly = False;
        // A server on another machine refuses the segment (BadAccess).
        attached = Trapped([&] { return XShmAttach(display, &FSegment) != 0; });
      }
      // Marked for removal now: it goes away with the last user, a crash included.
      if (FSegment.shmid >= 0) shmctl(FSegment.shmid, IPC_RMID, nullptr);
      if (attached) {
        FShm = true;
        return;
      }
      if (address != (void*)-1) shmdt(address);
      FImage->data = nullptr;
      XDestroyImage(FImage);
      FImage = nullptr;
    }
  }
  FImage = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!FImage) throw Exception("Cannot create a frame image");
  FImage->data =
      static_cast<char*>(std::malloc(static_cast<size_t>(FImage->bytes_per_line) * height));
  if (!FImage->data) {
    XDestroyImage(FImage);
    FImage = nullptr;
    throw Exception("Not enough memory for a frame image");
  }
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
    XShmPutImage(display, window, FGc, FImage, 0, 0, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
    FShmBusy = true;
  } else {
    XPutImage(display, window, FGc, FImage, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
  }
  XFlush(display);
}

}  // namespace qv::ui
