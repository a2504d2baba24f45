// TIFF through libtiff's RGBA reader, which handles every photometric
// layout and bit depth it knows. It delivers alpha already multiplied into
// the colours, which is the composition over black the loader wants. The
// first directory (page) is read.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

struct TTiffInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  char message[256];
};

tmsize_t TiffRead(thandle_t h, void* out, tmsize_t length) {
  auto* in = static_cast<TTiffInput*>(h);
  if (length < 0 || in->pos > in->size) return 0;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), in->size - in->pos);
  if (n == 0) return 0;
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* in = static_cast<TTiffInput*>(h);
  std::uint64_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->size : 0;
  std::uint64_t target = base + offset;
  if (target > in->size) target = in->size;  // reads there find nothing
  in->pos = static_cast<std::size_t>(target);
  return in->pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TTiffInput*>(h)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* in = static_cast<TTiffInput*>(user);
  if (in && !in->message[0]) std::vsnprintf(in->message, sizeof in->message, fmt, ap);
  return 1;
}
int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

std::unique_ptr<TPictureSource> DecodeTiff(const TPictureBytes& bytes) {
  TTiffInput in{bytes->data(), bytes->size(), 0, {0}};
  auto fail = [&in](const char* what) {
    throw EIEError(String("Damaged TIFF file: ") + (in.message[0] ? in.message : what));
  };
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &in);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, &in);
  // No allocation of libtiff's own (strip and tile tables, a strip's data)
  // may exceed what a whole picture may take: a directory that declares
  // billions of strips is refused while it is read.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(PictureByteLimit()));
  std::unique_ptr<TIFF, TTiffCloser> tif(TIFFClientOpenExt("picture", "rm", &in, TiffRead,
                                                           TiffWrite, TiffSeek, TiffClose, TiffSize,
                                                           TiffMap, TiffUnmap, options));
  TIFFOpenOptionsFree(options);
  if (!tif) fail("cannot open");
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0) fail("bad picture size");
  // libtiff's reader delivers the picture whole, four bytes a pixel.
  CheckPlausibleSize(w, h, bytes->size(), 16384);
  CheckedPictureBytes(w, h, 4);
  char why[1024] = {0};
  if (!TIFFRGBAImageOK(tif.get(), why)) fail(why);
  auto raster = AllocatePicture(static_cast<int>(w), static_cast<int>(h), 4);
  auto* words = reinterpret_cast<std::uint32_t*>(raster.get());
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, words, ORIENTATION_TOPLEFT, 1))
    fail("cannot decode");
  // libtiff delivers packed ABGR words; spread them to R, G, B bytes in place.
  std::uint8_t* out = raster.get();
  const std::size_t n = static_cast<std::size_t>(w) * h;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t p = words[i];
    out[i * 3] = static_cast<std::uint8_t>(TIFFGetR(p));
    out[i * 3 + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
    out[i * 3 + 2] = static_cast<std::uint8_t>(TIFFGetB(p));
  }
  return std::make_unique<TBufferSource>(static_cast<int>(w), static_cast<int>(h),
                                         std::move(raster));
}

}  // namespace

std::unique_ptr<TPictureSource> OpenTiffPicture(const TPictureBytes& bytes) {
  return DecodeTiff(bytes);
}

}  // namespace qv
