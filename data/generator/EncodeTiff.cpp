// TIFF through libtiff, written to memory by a small client stream.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// In-memory file for libtiff: data is the file contents and pos the cursor shared by Read, Write
// and Seek.
struct TiffOut {
  Bytes data;
  std::size_t pos = 0;
};

// Copies at most what lies between the cursor and the end; a cursor past the end reads zero bytes.
tmsize_t Read(thandle_t h, void* buf, tmsize_t size) {
  auto* o = static_cast<TiffOut*>(h);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size),
                                        o->data.size() - std::min(o->pos, o->data.size()));
  std::memcpy(buf, o->data.data() + o->pos, n);
  o->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t Write(thandle_t h, void* buf, tmsize_t size) {
  auto* o = static_cast<TiffOut*>(h);
  // Writing past the end grows the vector first, zero-filling any gap left by an earlier seek.
  if (o->pos + static_cast<std::size_t>(size) > o->data.size()) o->data.resize(o->pos + size);
  std::memcpy(o->data.data() + o->pos, buf, static_cast<std::size_t>(size));
  o->pos += static_cast<std::size_t>(size);
  return size;
}
toff_t Seek(thandle_t h, toff_t off, int whence) {
  auto* o = static_cast<TiffOut*>(h);
  // SEEK_SET counts from zero, SEEK_CUR from the cursor and SEEK_END from the data size.
  std::size_t base = whence == SEEK_CUR ? o->pos : whence == SEEK_END ? o->data.size() : 0;
  o->pos = base + static_cast<std::size_t>(off);
  return o->pos;
}
// Closing does nothing, since the TiffOut owns the bytes.
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<TiffOut*>(h)->data.size(); }
// Returning 0 reports that mapping is unavailable, so libtiff reads through Read instead.
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

}  // namespace

Bytes EncodeTiff(const RgbImage& image, TiffCompression compression, const AlphaPlane* alpha) {
  TiffOut out;
  TIFF* tif = TIFFClientOpen("generated", "w", &out, Read, Write, Seek, Close, Size, Map, Unmap);
  if (!tif) throw std::runtime_error("TIFF writer: cannot start");
  // Samples are 8-bit and interleaved per pixel, with alpha as a fourth, unassociated sample that
  // is not premultiplied into the colours.
  const int channels = alpha ? 4 : 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (alpha) {
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  std::uint16_t scheme = COMPRESSION_NONE;
  switch (compression) {
    case TiffCompression::kNone:
      scheme = COMPRESSION_NONE;
      break;
    case TiffCompression::kLzw:
      scheme = COMPRESSION_LZW;
      break;
    case TiffCompression::kDeflate:
      scheme = COMPRESSION_ADOBE_DEFLATE;
      break;
    case TiffCompression::kJpeg:
      scheme = COMPRESSION_JPEG;
      break;
  }
  TIFFSetField(tif, TIFFTAG_COMPRESSION, scheme);
  // JPEG-compressed strips use quality 92.
  if (scheme == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 92);
  // Sixteen rows per strip, so a 31-row picture becomes two strips.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * channels);
  bool ok = true;
  for (int y = 0; y < image.height && ok; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::memcpy(&row[static_cast<std::size_t>(x) * channels], image.row(y) + x * 3, 3);
      if (alpha)
        row[static_cast<std::size_t>(x) * channels + 3] =
            (*alpha)[static_cast<std::size_t>(y) * image.width + x];
    }
    // Rows go in order, one scanline each, and the loop stops at the first failed write.
    ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
  }
  // TIFFClose flushes the last strip and the directory into out, so data is complete only after
  // it.
  TIFFClose(tif);
  if (!ok) throw std::runtime_error("TIFF writer failed");
  return out.data;
}

}  // namespace qvgen
