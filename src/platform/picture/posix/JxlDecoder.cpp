// JPEG XL through libjxl: the code stream's orientation is applied here as
// for a JPEG's EXIF tag (the EXIF box of a JPEG XL file is ignored, as the
// format says); any depth becomes 8 bits, alpha composed over black.
//
// The picture is decoded whole into one 8-bit buffer. This libjxl offers a
// row callback too, but it calls it only once the whole frame is decoded,
// and keeps the frame in floats meanwhile: a 16000 x 2400 panorama peaked at
// 566 MB that way against 226 MB with the buffer (docs/BENCHMARKS.md).
//
// libjxl cannot decode a reduced picture, and what it holds while it
// decodes depends on how the picture is coded: a lossless 8192 x 8192
// picture of 2.8 KB, or a small frame on a large canvas, makes it hold
// 12 bytes a pixel (a gigabyte), while a lossy panorama of the same size
// costs it little. So the decode of a large picture is watched: the
// runner that starts libjxl's parallel steps first looks at how much the
// heap has grown since the decode began, and stops the decode (an error
// for libjxl) once its working memory would exceed the decoders' budget.
// libjxl sets up its buffers before the steps that fill them, so the
// decode stops before the memory is touched.
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <malloc.h>

#include <cstring>
#include <string>

#include "platform/picture/posix/DecoderBudget.h"
#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define QV_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZER_HEAP 1
#endif
#endif

#ifdef QV_SANITIZER_HEAP
// The sanitizer's allocator stands in for glibc's, whose figures then stay
// still; it counts what it has handed out itself.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the heap has handed out (in use, mapped blocks included).
std::size_t HeapInUse() {
#ifdef QV_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The thread runner behind a watch on libjxl's working memory.
struct TWatchedRunner {
  void* runner = nullptr;  // libjxl's thread runner
  std::size_t baseline = 0;
  std::size_t budget = 0;
  std::size_t grown = 0;  // when the decode was stopped: the growth seen
};

JxlParallelRetCode WatchedRunner(void* opaque, void* jxl, JxlParallelRunInit init,
                                 JxlParallelRunFunction run, std::uint32_t first,
                                 std::uint32_t last) {
  auto* watch = static_cast<TWatchedRunner*>(opaque);
  const std::size_t now = HeapInUse();
  if (now > watch->baseline && now - watch->baseline > watch->budget) {
    watch->grown = now - watch->baseline;
    return JXL_PARALLEL_RET_RUNNER_ERROR;
  }
  return JxlThreadParallelRunner(watch->runner, jxl, init, run, first, last);
}

// Throws when the watch stopped the decode: the limit in pixels for a
// picture coded like this one is what its working memory per pixel allows.
void CheckWatch(const TWatchedRunner& watch, int w, int h) {
  if (watch.grown == 0) return;
  const double perPixel = static_cast<double>(watch.grown) / (static_cast<double>(w) * h);
  throw EIEError("JPEG XL pictures coded like this one are read up to " +
                 std::to_string(static_cast<std::uint64_t>(
                     static_cast<double>(watch.budget) / perPixel)) +
                 " pixels; this one is " + std::to_string(w) + " x " + std::to_string(h));
}

struct TJxlState {
  JxlDecoder* decoder = nullptr;
  void* runner = nullptr;
  TWatchedRunner watch;
  ~TJxlState() {
    if (decoder) JxlDecoderDestroy(decoder);
    if (runner) JxlThreadParallelRunnerDestroy(runner);
  }
};

[[noreturn]] void Fail(const char* what) {
  throw EIEError(String("Damaged JPEG XL file: ") + what);
}

// Widens grey (1 value a pixel) or grey and alpha (2) to RGB in place, from
// the end backwards since the RGB pixels lie at or after their sources.
void GreyToRgb(std::uint8_t* buffer, std::size_t pixels, bool alpha, bool premultiplied) {
  for (std::size_t i = pixels; i-- > 0;) {
    unsigned v = alpha ? buffer[i * 2] : buffer[i];
    if (alpha && !premultiplied) v = (v * buffer[i * 2 + 1] + 127) / 255;
    buffer[i * 3] = buffer[i * 3 + 1] = buffer[i * 3 + 2] = static_cast<std::uint8_t>(v);
  }
}

// Drops the alpha of premultiplied RGBA in place (the colours are already
// over black).
void DropAlpha(std::uint8_t* buffer, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) std::memmove(buffer + i * 3, buffer + i * 4, 3);
}

// Sets the decoder going on the bytes, with the runner when there is one,
// and reads as far as the header.
JxlBasicInfo StartJxl(JxlDecoder* d, const TPictureBytes& bytes, TWatchedRunner* runner) {
  if ((runner && JxlDecoderSetParallelRunner(d, WatchedRunner, runner) !=
                     JXL_DEC_SUCCESS) ||
      JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(d, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(d, bytes->data(), bytes->size()) != JXL_DEC_SUCCESS)
    Fail("cannot start the decoder");
  JxlDecoderCloseInput(d);
  if (JxlDecoderProcessInput(d) != JXL_DEC_BASIC_INFO) Fail("bad header");
  JxlBasicInfo info;
  if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) Fail("bad header");
  return info;
}

std::unique_ptr<TPictureSource> DecodeJxl(const TPictureBytes& bytes, int& orientation) {
  TJxlState s;
  s.decoder = JxlDecoderCreate(nullptr);
  if (!s.decoder) throw EIEError("Not enough memory to read a JPEG XL file");
  JxlDecoder* d = s.decoder;
  JxlBasicInfo info = StartJxl(d, bytes, nullptr);
  if (info.xsize == 0 || info.ysize == 0) Fail("bad picture size");
  const bool grey = info.num_color_channels == 1;
  const bool alpha = info.alpha_bits > 0;
  const bool premultiplied = info.alpha_premultiplied != 0;
  const int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
  // One buffer serves the decoder's layout and the RGB made from it.
  const int bufferChannels = channels > 3 ? channels : 3;
  CheckedPictureBytes(info.xsize, info.ysize, bufferChannels);
  // A modular group of 256 x 256 pixels costs at least a few bits, even
  // when flat.
  CheckPlausibleSize(info.xsize, info.ysize, bytes->size(), 65536);
  if (static_cast<std::uint64_t>(info.xsize) * info.ysize >= kThreadedDecodePixels) {
    // The runner can only be set before decoding starts: the header is read
    // again by a decoder that has it. The decoding thread and one more: the
    // machine's other core resamples.
    s.runner = JxlThreadParallelRunnerCreate(nullptr, 2);
    if (!s.runner) throw EIEError("Not enough memory to read a JPEG XL file");
    s.watch.runner = s.runner;
    s.watch.budget = LibraryWorkingBytes();
    JxlDecoderReset(d);
    info = StartJxl(d, bytes, &s.watch);
  }
  const int w = static_cast<int>(info.xsize), h = static_cast<int>(info.ysize);
  orientation = info.orientation >= 1 && info.orientation <= 8 ? info.orientation : 1;
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Frames before the one shown (layers kept for later ones) are decoded
  // here already, under the watch.
  auto pixels = AllocatePicture(w, h, bufferChannels);
  s.watch.baseline = HeapInUse();
  const JxlDecoderStatus first = JxlDecoderProcessInput(d);
  CheckWatch(s.watch, w, h);
  if (first != JXL_DEC_NEED_IMAGE_OUT_BUFFER) Fail("no picture in the file");
  JxlPixelFormat format = {static_cast<std::uint32_t>(channels), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN,
                           0};
  if (JxlDecoderSetImageOutBuffer(d, &format, pixels.get(), count * channels) != JXL_DEC_SUCCESS)
    Fail("unsupported layout");
  const JxlDecoderStatus status = JxlDecoderProcessInput(d);
  CheckWatch(s.watch, w, h);
  if (status == JXL_DEC_NEED_MORE_INPUT) Fail("the file ends early");
  if (status != JXL_DEC_FULL_IMAGE) Fail("cannot decode");

  if (grey)
    GreyToRgb(pixels.get(), count, alpha, premultiplied);
  else if (alpha && premultiplied)
    DropAlpha(pixels.get(), count);
  else if (alpha)
    ComposeOverBlack(pixels.get(), pixels.get(), count);
  return std::make_unique<TBufferSource>(w, h, std::move(pixels));
}

}  // namespace

std::unique_ptr<TPictureSource> OpenJxlPicture(const TPictureBytes& bytes) {
  if (bytes->size() < 2) throw EIEError("Damaged JPEG XL file: too short");
  int orientation = 1;
  auto source = DecodeJxl(bytes, orientation);
  return Oriented(std::move(source), orientation);
}

}  // namespace qv
