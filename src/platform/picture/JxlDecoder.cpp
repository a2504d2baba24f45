// JPEG XL through libjxl. The file is handed to the decoder a slice at a
// time and the pixels it finishes come back through its row callback, so
// rows reach the resampler while later parts of the file are still coded:
// the whole picture is never held (libjxl works in groups of 256 x 256
// pixels, so a band of about two group rows is). The code stream's
// orientation is applied here as for a JPEG's EXIF tag (the EXIF box of a
// JPEG XL file is ignored, as the format says); any depth becomes 8 bits,
// alpha composed over black.
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

// Bytes handed to the decoder per step: small against a panorama's file, so
// that few rows wait in the band, large enough that steps are few.
constexpr std::size_t kSlice = 256 * 1024;

struct TJxlState {
  JxlDecoder* decoder = nullptr;
  void* runner = nullptr;
  ~TJxlState() {
    if (decoder) JxlDecoderDestroy(decoder);
    if (runner) JxlThreadParallelRunnerDestroy(runner);
  }
};

class TJxlSource : public TPictureSource {
 public:
  explicit TJxlSource(TPictureBytes bytes)
      : FBytes(std::move(bytes)), FState(std::make_unique<TJxlState>()) {
    FState->decoder = JxlDecoderCreate(nullptr);
    if (!FState->decoder) throw EIEError("Not enough memory to read a JPEG XL file");
    JxlDecoder* d = FState->decoder;
    // Two threads: the resampler's decoding thread and one more (the
    // machine's other core does the resampling).
    FState->runner = JxlThreadParallelRunnerCreate(nullptr, 2);
    if (!FState->runner ||
        JxlDecoderSetParallelRunner(d, JxlThreadParallelRunner, FState->runner) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetKeepOrientation(d, JXL_TRUE) != JXL_DEC_SUCCESS)
      throw EIEError("Damaged JPEG XL file: cannot start the decoder");
    // Only the header's bytes are needed here.
    if (Next() != JXL_DEC_BASIC_INFO) Fail("bad header");
    JxlBasicInfo info;
    if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) Fail("bad header");
    if (info.xsize == 0 || info.ysize == 0) Fail("bad picture size");
    // Stored size: the orientation is applied after the rows stream out.
    CheckedPictureBytes(info.xsize, info.ysize, 4);
    // A modular group of 256 x 256 pixels costs at least a few bits, even
    // when flat.
    CheckPlausibleSize(info.xsize, info.ysize, FBytes->size(), 65536);
    FWidth = static_cast<int>(info.xsize);
    FHeight = static_cast<int>(info.ysize);
    FOrientation = info.orientation >= 1 && info.orientation <= 8 ? info.orientation : 1;
    FGrey = info.num_color_channels == 1;
    FAlpha = info.alpha_bits > 0;
    FPremultiplied = info.alpha_premultiplied != 0;
    FChannels = (FGrey ? 1 : 3) + (FAlpha ? 1 : 0);
    FRowBytes = static_cast<std::size_t>(FWidth) * FChannels;
  }
  int Orientation() const { return FOrientation; }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    if (!FStarted) Start();
    for (int i = 0; i < count; ++i, dest += stride) {
      while (!RowReady()) Step();
      Convert(FBand.front().pixels.get(), dest);
      FBand.pop_front();
      ++FNextRow;
    }
  }

 private:
  struct TRow {
    std::unique_ptr<std::uint8_t[]> pixels;
    std::size_t filled = 0;  // pixels written so far
  };

  // Hands the decoder more of the file when it asks, and returns its next
  // event.
  JxlDecoderStatus Next() {
    JxlDecoder* d = FState->decoder;
    for (;;) {
      const JxlDecoderStatus s = JxlDecoderProcessInput(d);
      if (s != JXL_DEC_NEED_MORE_INPUT) return s;
      const std::size_t unread = JxlDecoderReleaseInput(d);
      const std::size_t from = FFed - unread;
      if (FFed >= FBytes->size()) Fail("the file ends early");
      FFed = std::min(FBytes->size(), std::max(FFed, from + 64) + kSlice);
      JxlDecoderSetInput(d, FBytes->data() + from, FFed - from);
      if (FFed == FBytes->size()) JxlDecoderCloseInput(d);
    }
  }

  void Start() {
    FStarted = true;
    JxlDecoder* d = FState->decoder;
    const JxlDecoderStatus s = Next();
    if (s != JXL_DEC_NEED_IMAGE_OUT_BUFFER) Fail("no picture in the file");
    JxlPixelFormat format = {static_cast<std::uint32_t>(FChannels), JXL_TYPE_UINT8,
                             JXL_NATIVE_ENDIAN, 0};
    if (JxlDecoderSetImageOutCallback(d, &format, &TJxlSource::Pixels, this) != JXL_DEC_SUCCESS)
      Fail("unsupported layout");
  }

  // Decodes on until more rows are finished (or the picture is complete).
  void Step() {
    if (FComplete) throw EIEError("Damaged JPEG XL file: rows missing from the picture");
    const JxlDecoderStatus s = Next();
    if (s == JXL_DEC_FULL_IMAGE) {
      FComplete = true;
      return;
    }
    if (s == JXL_DEC_ERROR) Fail("cannot decode");
    if (s == JXL_DEC_SUCCESS) Fail("the picture ends early");
    // Other events are not subscribed; anything else is a decoder oddity.
    Fail("unexpected decoder state");
  }

  bool RowReady() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
    return !FBand.empty() && FBand.front().filled == static_cast<std::size_t>(FWidth);
  }

  // The decoder's row callback, possibly on several of its threads at once.
  static void Pixels(void* opaque, std::size_t x, std::size_t y, std::size_t n, const void* px) {
    auto* self = static_cast<TJxlSource*>(opaque);
    std::lock_guard<std::mutex> lock(self->FMutex);
    if (y < static_cast<std::size_t>(self->FNextRow) ||
        y >= static_cast<std::size_t>(self->FHeight) ||
        x + n > static_cast<std::size_t>(self->FWidth))
      return;
    const std::size_t index = y - static_cast<std::size_t>(self->FNextRow);
    while (self->FBand.size() <= index) {
      // A row the decoder starts: bounded by the picture's size, which the
      // header check allowed.
      TRow row;
      row.pixels.reset(new (std::nothrow) std::uint8_t[self->FRowBytes]);
      if (!row.pixels) return;  // reported as missing rows
      self->FBand.push_back(std::move(row));
    }
    TRow& row = self->FBand[index];
    std::memcpy(row.pixels.get() + x * self->FChannels, px, n * self->FChannels);
    row.filled += n;
  }

  void Convert(const std::uint8_t* src, std::uint8_t* dest) const {
    const int w = FWidth;
    if (FGrey) {
      for (int x = 0; x < w; ++x) {
        unsigned v = src[x * FChannels];
        if (FAlpha && !FPremultiplied) v = (v * src[x * FChannels + 1] + 127) / 255;
        dest[x * 3] = dest[x * 3 + 1] = dest[x * 3 + 2] = static_cast<std::uint8_t>(v);
      }
    } else if (!FAlpha) {
      std::memcpy(dest, src, FRowBytes);
    } else if (FPremultiplied) {
      for (int x = 0; x < w; ++x) std::memcpy(dest + x * 3, src + x * 4, 3);
    } else {
      ComposeOverBlack(src, dest, static_cast<std::size_t>(w));
    }
  }

  [[noreturn]] void Fail(const char* what) {
    throw EIEError(String("Damaged JPEG XL file: ") + what);
  }

  TPictureBytes FBytes;
  std::unique_ptr<TJxlState> FState;
  std::size_t FFed = 0;  // bytes handed to the decoder so far
  int FOrientation = 1;
  bool FGrey = false, FAlpha = false, FPremultiplied = false;
  int FChannels = 3;
  std::size_t FRowBytes = 0;
  bool FStarted = false, FComplete = false;
  std::mutex FMutex;
  std::deque<TRow> FBand;  // rows from FNextRow on, finished or not
  int FNextRow = 0;
};

}  // namespace

std::unique_ptr<TPictureSource> OpenJxlPicture(const TPictureBytes& bytes) {
  if (bytes->size() < 2) throw EIEError("Damaged JPEG XL file: too short");
  auto source = std::make_unique<TJxlSource>(bytes);
  const int orientation = source->Orientation();
  return Oriented(std::move(source), orientation);
}

}  // namespace qv
