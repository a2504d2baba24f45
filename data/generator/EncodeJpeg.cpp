// JPEG through libjpeg-turbo, with an optional EXIF segment that holds only
// the orientation tag.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// Replaces libjpeg's exiting error handler with a throw, so a failure unwinds to the catch in
// EncodeJpeg.
void ThrowError(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  throw std::runtime_error(std::string("JPEG writer: ") + message);
}

}  // namespace

// "Exif\0\0", a little-endian TIFF header and one IFD with one entry.
Bytes ExifWithOrientation(int orientation) {
  // Little-endian with the IFD at offset 8. The SHORT value sits in the first two bytes of its
  // four-byte field, and only the low byte of orientation is kept.
  Bytes b = {'E',
             'x',
             'i',
             'f',
             0,
             0,
             'I',
             'I',
             42,
             0,
             8,
             0,
             0,
             0,
             1,
             0,  // one entry
             0x12,
             0x01,
             3,
             0,
             1,
             0,
             0,
             0,  // tag 0x0112, SHORT, count 1
             static_cast<std::uint8_t>(orientation),
             0,
             0,
             0,
             0,
             0,
             0,
             0};  // no next IFD
  return b;
}

Bytes EncodeJpeg(const RgbImage& image, const JpegOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  // Set after jpeg_std_error, which fills in the default handlers.
  jerr.error_exit = ThrowError;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_create_compress(&cinfo);
  Bytes result;
  try {
    // libjpeg allocates the output buffer, which is released with free on both the success and the
    // error path.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Must come after jpeg_set_defaults, which picks YCbCr for RGB input.
    if (options.grey) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.fullChroma && !options.grey) {
      // Luma sampling at 1 x 1, like the chroma components, turns off chroma subsampling.
      cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The APP1 segment has to be written after jpeg_start_compress and before the first scanline.
    if (options.exifOrientation > 0) {
      Bytes exif = ExifWithOrientation(options.exifOrientation);
      jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
      // libjpeg takes non-const rows but only reads them.
      JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    result.assign(out, out + outSize);
  } catch (...) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    throw;
  }
  jpeg_destroy_compress(&cinfo);
  free(out);
  return result;
}

}  // namespace qvgen
