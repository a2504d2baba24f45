// One decoder, chosen at build time, on arbitrary bytes: the header check,
// then the rows streamed into a small resample, or first decoded whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture/ImageEnProc.h"
#include "platform/picture/PictureDecoders.h"

namespace {

#if defined(QV_FUZZ_FORMAT_jpeg)
constexpr qv::TPictureOpener kOpener = qv::OpenJpegPicture;
#elif defined(QV_FUZZ_FORMAT_png)
constexpr qv::TPictureOpener kOpener = qv::OpenPngPicture;
#elif defined(QV_FUZZ_FORMAT_gif)
constexpr qv::TPictureOpener kOpener = qv::OpenGifPicture;
#elif defined(QV_FUZZ_FORMAT_bmp)
constexpr qv::TPictureOpener kOpener = qv::OpenBmpPicture;
#elif defined(QV_FUZZ_FORMAT_tiff)
constexpr qv::TPictureOpener kOpener = qv::OpenTiffPicture;
#elif defined(QV_FUZZ_FORMAT_webp)
constexpr qv::TPictureOpener kOpener = qv::OpenWebpPicture;
#elif defined(QV_FUZZ_FORMAT_jp2)
constexpr qv::TPictureOpener kOpener = qv::OpenJpeg2000Picture;
#elif defined(QV_FUZZ_FORMAT_heif)
constexpr qv::TPictureOpener kOpener = qv::OpenHeifPicture;
#elif defined(QV_FUZZ_FORMAT_jxl)
constexpr qv::TPictureOpener kOpener = qv::OpenJxlPicture;
#else
#error "choose a format"
#endif

constexpr std::size_t kPictureByteCap = 100 * 100 * 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every picture over this limit, about 100 x 100 pixels of four bytes
  // each, is left after its header is read. Small pictures keep each run
  // short, so the fuzzer tries many more inputs.
  qv::SetPictureByteLimit(kPictureByteCap);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  try {
    std::unique_ptr<qv::TPictureSource> source = kOpener(bytes);
    if (source->Width() <= 0 || source->Height() <= 0) return 0;
    // Decoders whose rows stream (JPEG, plain PNG) check only the sides: a
    // larger picture is left here, where the others stopped at the header.
    if (static_cast<std::size_t>(source->Width()) * static_cast<std::size_t>(source->Height()) * 4 >
        kPictureByteCap)
      return 0;
    qv::TIEBitmap bitmap;
    bitmap.Internals().SetPending(bytes, kOpener, std::move(source), "fuzz");
    if (size & 1) bitmap.ScanLine(bitmap.Height() - 1);  // the whole decode first
    qv::TImageEnProc proc;
    proc.AttachedIEBitmap(&bitmap);
    proc.Resample(-1, 1 + static_cast<int>(size % 13), qv::TResampleFilter::rfLanczos3);
  } catch (const qv::EIEError&) {
  }
  return 0;
}
