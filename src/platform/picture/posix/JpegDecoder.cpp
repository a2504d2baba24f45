// JPEG through libjpeg-turbo. Rows stream out of the decompressor as they
// are asked for, so a following resample never needs the whole picture.
// libjpeg reports errors by a callback that must not return: it jumps back
// (longjmp) into the one small function that made the call, which holds no
// C++ objects, and the error becomes an EIEError there.
#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/picture/posix/DecoderBudget.h"
#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

struct TJpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level) {
  // A file that ends early makes libjpeg pad the picture with grey and warn;
  // the loader treats it as the damage it is. Other warnings (stray bytes
  // between markers, common in camera files) are let pass.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
}

// The decompressor, at a fixed address (libjpeg keeps pointers into it) and
// destroyed however the source's construction ends.
struct TJpegState {
  jpeg_decompress_struct info{};
  TJpegErrors errors{};
  bool created = false;
  ~TJpegState() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

class TJpegSource : public TPictureSource {
 public:
  explicit TJpegSource(TPictureBytes bytes)
      : FBytes(std::move(bytes)),
        FState(std::make_unique<TJpegState>()),
        FInfo(FState->info),
        FErrors(FState->errors) {
    FInfo.err = jpeg_std_error(&FErrors.pub);
    FErrors.pub.error_exit = JpegErrorExit;
    FErrors.pub.emit_message = JpegMessage;
    FErrors.message[0] = 0;
    jpeg_create_decompress(&FInfo);
    FState->created = true;
    if (!ReadHeader()) Fail();
    // The rows stream: only the sides are limited, not the whole picture.
    CheckPictureSides(FInfo.image_width, FInfo.image_height);
    // Every 8 x 8 block costs at least two bits, even in a progressive file.
    CheckPlausibleSize(FInfo.image_width, FInfo.image_height, FBytes->size(), 2048);
    // Bounds the decompressor's own buffers: a progressive file keeps every
    // coefficient of the picture (2 bytes each, 1.5 to 3 per pixel),
    // whatever the scale of its output, and libjpeg refuses to start beyond
    // this (it has no backing store).
    FInfo.mem->max_memory_to_use = static_cast<long>(
        std::min<std::size_t>(LibraryWorkingBytes(), static_cast<std::size_t>(LONG_MAX)));
    FCmyk = FInfo.jpeg_color_space == JCS_CMYK || FInfo.jpeg_color_space == JCS_YCCK;
    FInfo.out_color_space = FCmyk ? JCS_CMYK : JCS_RGB;
    if (!CalcDimensions()) Fail();
    FWidth = static_cast<int>(FInfo.output_width);
    FHeight = static_cast<int>(FInfo.output_height);
  }
  int Orientation() const { return FOrientation; }

  // The scaled inverse transform makes 1/2, 1/4 or 1/8 of each side out of
  // the low frequencies alone, for a fraction of a whole decode's work and
  // with rows that much narrower.
  bool Reduce(int minWidth, int minHeight) override {
    if (FStarted || FInfo.scale_denom != 1) return false;
    for (unsigned denom : {8u, 4u, 2u}) {
      if (ScaledSide(FInfo.image_width, denom) < static_cast<std::int64_t>(minWidth) ||
          ScaledSide(FInfo.image_height, denom) < static_cast<std::int64_t>(minHeight))
        continue;
      FInfo.scale_num = 1;
      FInfo.scale_denom = denom;
      if (!CalcDimensions()) Fail();
      FWidth = static_cast<int>(FInfo.output_width);
      FHeight = static_cast<int>(FInfo.output_height);
      return true;
    }
    return false;
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    if (!FStarted) {
      // Started on the first read: a progressive file decodes all its scans
      // here, which the load itself need not wait for.
      if (!Start()) Fail();
      FStarted = true;
      if (FInfo.output_components != (FCmyk ? 4 : 3) ||
          static_cast<int>(FInfo.output_width) != FWidth ||
          static_cast<int>(FInfo.output_height) != FHeight)
        throw EIEError("Damaged JPEG file: unsupported colour layout");
      if (FCmyk) FCmykRow.reset(new std::uint8_t[static_cast<std::size_t>(FWidth) * 4]);
    }
    for (int i = 0; i < count; ++i, dest += stride) {
      if (FInfo.output_scanline >= FInfo.output_height)
        throw EIEError("Read past the end of the picture");
      std::uint8_t* target = FCmyk ? FCmykRow.get() : dest;
      if (!ReadLine(target)) Fail();
      if (FCmyk) CmykToRgb(FCmykRow.get(), dest, FWidth);
    }
  }

 private:
  bool ReadHeader() {
    if (setjmp(FErrors.jump)) return false;
    jpeg_mem_src(&FInfo, FBytes->data(), static_cast<unsigned long>(FBytes->size()));
    jpeg_save_markers(&FInfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&FInfo, TRUE);
    for (jpeg_saved_marker_ptr m = FInfo.marker_list; m; m = m->next)
      if (m->marker == JPEG_APP0 + 1 && FOrientation == 1)
        FOrientation = ExifOrientation(m->data, m->data_length);
    return true;
  }
  bool CalcDimensions() {
    if (setjmp(FErrors.jump)) return false;
    jpeg_calc_output_dimensions(&FInfo);
    return true;
  }
  bool Start() {
    if (setjmp(FErrors.jump)) {
      if (FErrors.pub.msg_code == JERR_NO_BACKING_STORE) TooLarge();
      return false;
    }
    jpeg_start_decompress(&FInfo);
    return true;
  }
  // The coefficients of a progressive picture did not fit the decoders'
  // budget: said in pixels, as the other decoders say it.
  [[noreturn]] void TooLarge() {
    // Two bytes a coefficient, one coefficient a sample of each component.
    double bytesPerPixel = 0;
    for (int c = 0; c < FInfo.num_components; ++c)
      bytesPerPixel += 2.0 * FInfo.comp_info[c].h_samp_factor * FInfo.comp_info[c].v_samp_factor /
                       (FInfo.max_h_samp_factor * FInfo.max_v_samp_factor);
    if (bytesPerPixel <= 0) bytesPerPixel = 6;
    throw EIEError("Progressive JPEG pictures are read up to " +
                   std::to_string(static_cast<std::uint64_t>(
                       static_cast<double>(LibraryWorkingBytes()) / bytesPerPixel)) +
                   " pixels; this one is " + std::to_string(FInfo.image_width) + " x " +
                   std::to_string(FInfo.image_height));
  }
  bool ReadLine(std::uint8_t* row) {
    if (setjmp(FErrors.jump)) return false;
    JSAMPROW rows[1] = {row};
    while (jpeg_read_scanlines(&FInfo, rows, 1) != 1) {
      // Only a suspending data source returns 0 lines; the memory source
      // never suspends, so this is a damaged stream.
      std::strcpy(FErrors.message, "JPEG data ended early");
      return false;
    }
    return true;
  }
  // The side libjpeg gives a picture scaled by 1/denom: rounded up.
  static std::int64_t ScaledSide(JDIMENSION side, unsigned denom) {
    return (static_cast<std::int64_t>(side) + denom - 1) / denom;
  }
  [[noreturn]] void Fail() {
    throw EIEError(String("Damaged JPEG file: ") +
                   (FErrors.message[0] ? FErrors.message : "cannot decode"));
  }
  // Adobe's CMYK JPEGs store inverted inks: with that, R = C * K / 255.
  static void CmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int n) {
    for (int i = 0; i < n; ++i, cmyk += 4, rgb += 3) {
      int k = cmyk[3];
      rgb[0] = static_cast<std::uint8_t>((cmyk[0] * k + 127) / 255);
      rgb[1] = static_cast<std::uint8_t>((cmyk[1] * k + 127) / 255);
      rgb[2] = static_cast<std::uint8_t>((cmyk[2] * k + 127) / 255);
    }
  }

  TPictureBytes FBytes;
  std::unique_ptr<TJpegState> FState;
  jpeg_decompress_struct& FInfo;
  TJpegErrors& FErrors;
  bool FCmyk = false;
  bool FStarted = false;
  int FOrientation = 1;
  std::unique_ptr<std::uint8_t[]> FCmykRow;
};

}  // namespace

std::unique_ptr<TPictureSource> OpenJpegPicture(const TPictureBytes& bytes) {
  if (bytes->size() < 4) throw EIEError("Damaged JPEG file: too short");
  auto source = std::make_unique<TJpegSource>(bytes);
  int orientation = source->Orientation();
  return Oriented(std::move(source), orientation);
}

}  // namespace qv
