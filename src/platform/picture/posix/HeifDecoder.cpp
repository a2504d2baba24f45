// HEIF through libheif: HEIC (HEVC) and AVIF (AV1), the primary picture.
// libheif applies the container's rotation, mirroring and crop itself; the
// EXIF orientation inside a HEIF file repeats the container's and is ignored,
// so a turned photo is turned once. Deep pictures (10, 12 bits) come out as
// 8 bits, alpha composed over black.
//
// This libheif decodes a picture only whole, grids included (it has no call
// for single tiles), so the decoded picture is held until its last row has
// been read and then freed; meanwhile the pages of the rows already handed
// on go back to the system, so the picture shrinks as the resample's result
// grows. An 8-bit picture without alpha (what phones write) is taken as
// libheif makes it, three planes R, G and B, and interleaved row by row as
// the resample asks: asked for interleaved RGB, libheif would convert its
// planes into a second whole picture (a HEIC panorama peaked at 245 MB that
// way, 161 MB this way). Deep and alpha pictures come out of libheif as
// 8-bit RGB(A), their rows copied straight out of its buffer. libheif reads
// the file where it needs it (a reader over the open file), so the file is
// not held in memory either: it reads the boxes when opened, and each tile's
// data again when it decodes the picture.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>

#include "platform/picture/posix/DecoderBudget.h"
#include "platform/picture/posix/DiscardPages.h"
#include "platform/picture/posix/HeifAv1Decoder.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

// Coded pictures are padded to whole blocks, or to tiles, beyond the crop
// that the picture's stated size is.
constexpr int kCodedPadding = 1024;

// libheif's view of the file: a position and the piecewise reads. libheif
// checks a range against the file's size before it reads it and then takes
// the read for granted (it aborts on a failed one); so a read that comes
// back short, because the file shrank after it was opened, is filled with
// zeros and noted, and the decoder reports the file as damaged after the
// call.
struct THeifInput {
  const TPictureFile* file = nullptr;
  std::int64_t position = 0;
  bool cut = false;  // a read came back short

  static std::int64_t Position(void* self) { return static_cast<THeifInput*>(self)->position; }
  static int Read(void* data, std::size_t size, void* self) {
    auto* in = static_cast<THeifInput*>(self);
    if (size == 0) return 0;  // libheif may ask for nothing, with no buffer
    const std::size_t n =
        in->position < 0 ? 0 : in->file->ReadAt(static_cast<std::uint64_t>(in->position), data, size);
    if (n < size) {
      std::memset(static_cast<std::uint8_t*>(data) + n, 0, size - n);
      in->cut = true;
    }
    in->position += static_cast<std::int64_t>(size);
    return 0;
  }
  static int Seek(std::int64_t position, void* self) {
    static_cast<THeifInput*>(self)->position = position;
    return 0;
  }
  static heif_reader_grow_status WaitForSize(std::int64_t size, void* self) {
    const auto* in = static_cast<THeifInput*>(self);
    return size >= 0 && static_cast<std::uint64_t>(size) <= in->file->Size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
  }
};

const heif_reader kHeifReader = {1, THeifInput::Position, THeifInput::Read, THeifInput::Seek,
                                 THeifInput::WaitForSize};

// Rows from the last discard on are given back once this many bytes of a
// plane are done with: a few calls per picture, not one per row.
constexpr std::size_t kDiscardBytes = 1 << 20;

struct THeifState {
  heif_context* context = nullptr;
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  ~THeifState() {
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    if (context) heif_context_free(context);
  }
};

[[noreturn]] void FailCut() {
  throw EIEError("Damaged HEIF file: the file ended while it was being read");
}

[[noreturn]] void Fail(const heif_error& e) {
  throw EIEError(String("Damaged HEIF file: ") +
                 (e.message && *e.message ? e.message : "cannot decode"));
}

class THeifSource : public TPictureSource {
 public:
  explicit THeifSource(TPictureFileRef file)
      : FFile(std::move(file)), FState(std::make_unique<THeifState>()) {
    FInput.file = FFile.get();
    FState->context = heif_context_alloc();
    if (!FState->context) throw EIEError("Not enough memory to read a HEIF file");
    heif_context_set_maximum_image_size_limit(FState->context, kMaxPictureSide);
    heif_error e = heif_context_read_from_reader(FState->context, &kHeifReader, &FInput, nullptr);
    if (FInput.cut) FailCut();
    if (e.code != heif_error_Ok) Fail(e);
    e = heif_context_get_primary_image_handle(FState->context, &FState->handle);
    if (e.code != heif_error_Ok) Fail(e);
    // The size as shown: after the container's turn and crop.
    FWidth = heif_image_handle_get_width(FState->handle);
    FHeight = heif_image_handle_get_height(FState->handle);
    if (FWidth <= 0 || FHeight <= 0) throw EIEError("Damaged HEIF file: bad picture size");
    FAlpha = heif_image_handle_has_alpha_channel(FState->handle) != 0;
    FPremultiplied = heif_image_handle_is_premultiplied_alpha(FState->handle) != 0;
    // The decoder holds the whole picture (with alpha, 4 bytes a pixel).
    CheckedPictureBytes(FWidth, FHeight, FAlpha ? 4 : 3);
    // An AV1 superblock of 128 x 128 pixels costs at least a bit: a flat
    // black 8000 x 6000 AVIF takes 960 bytes (50000 pixels a byte).
    CheckPlausibleSize(FWidth, FHeight, FFile->Size(), 262144);
    // libheif decodes only whole pictures at full size: the coded YCbCr
    // (1.5 bytes a pixel at 8 bits, twice that when deep) and the RGB made
    // from it (3, or 4 with alpha) are held together for a while.
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(FState->handle) > 8;
    CheckLibraryWorkingSet("HEIF", FWidth, FHeight, (deep ? 3 : 1.5) + (FAlpha ? 4 : 3));
    // The checks above judge the picture's stated size; a grid states its
    // size once more in its own data, and libheif allocates by that one. So
    // from here on nothing larger than the picture may be made, give or take
    // the padding of coded pictures that a crop removes.
    heif_context_set_maximum_image_size_limit(FState->context,
                                              std::max(FWidth, FHeight) + kCodedPadding);
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    if (!FState->image && FNextRow == 0) Decode();
    for (int i = 0; i < count; ++i, dest += stride, ++FNextRow) {
      if (FNextRow >= FHeight || !FState->image) throw EIEError("Read past the end of the picture");
      if (FPlanar) {
        const std::size_t at = static_cast<std::size_t>(FNextRow);
        const std::uint8_t *r = FPlane + at * FStride, *g = FGreen + at * FGreenStride,
                           *b = FBlue + at * FBlueStride;
        for (int x = 0; x < FWidth; ++x) {
          dest[x * 3] = r[x];
          dest[x * 3 + 1] = g[x];
          dest[x * 3 + 2] = b[x];
        }
        continue;
      }
      const std::uint8_t* row = FPlane + static_cast<std::size_t>(FNextRow) * FStride;
      if (!FAlpha) {
        std::memcpy(dest, row, static_cast<std::size_t>(FWidth) * 3);
      } else if (FPremultiplied) {
        for (int x = 0; x < FWidth; ++x) std::memcpy(dest + x * 3, row + x * 4, 3);
      } else {
        ComposeOverBlack(row, dest, static_cast<std::size_t>(FWidth));
      }
    }
    DiscardDoneRows();
    if (FNextRow == FHeight) {
      // Done: the decoded picture goes now rather than with the source.
      heif_image_release(FState->image);
      FState->image = nullptr;
    }
  }

 private:
  void Decode() {
    heif_decoding_options* options = heif_decoding_options_alloc();
    if (!options) throw EIEError("Not enough memory to read a HEIF file");
    options->convert_hdr_to_8bit = 1;
    // Damage is an error, not a picture patched with grey.
    options->strict_decoding = 1;
    const bool planar = !FAlpha && heif_image_handle_get_luma_bits_per_pixel(FState->handle) == 8 &&
                        heif_image_handle_get_chroma_bits_per_pixel(FState->handle) == 8;
    heif_error e{heif_error_Ok, heif_suberror_Unspecified, ""};
    // AV1 through our own decoder, which makes the RGB planes with a third
    // of the memory (HeifAv1Decoder.cpp); other codecs, and what it
    // refuses, the usual way.
    if (planar) FState->image = DecodeAv1ToRgbPlanes(FState->handle, options);
    if (planar && !FState->image)
      e = heif_decode_image(FState->handle, &FState->image, heif_colorspace_undefined,
                            heif_chroma_undefined, options);
    if (e.code == heif_error_Ok && planar && !TakePlanes()) {
      // Not the planes looked for (say, monochrome): libheif's RGB then.
      heif_image_release(FState->image);
      FState->image = nullptr;
    }
    if (e.code == heif_error_Ok && !FState->image)
      e = heif_decode_image(FState->handle, &FState->image, heif_colorspace_RGB,
                            FAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options);
    heif_decoding_options_free(options);
    if (FInput.cut) FailCut();
    if (e.code != heif_error_Ok) Fail(e);
    if (FPlanar) return;
    int stride = 0;
    FPlane = heif_image_get_plane(FState->image, heif_channel_interleaved, &stride);
    if (!FPlane || heif_image_get_width(FState->image, heif_channel_interleaved) != FWidth ||
        heif_image_get_height(FState->image, heif_channel_interleaved) != FHeight ||
        heif_image_get_bits_per_pixel_range(FState->image, heif_channel_interleaved) != 8 ||
        stride < FWidth * (FAlpha ? 4 : 3))
      throw EIEError("Damaged HEIF file: the decoded picture does not match its header");
    FStride = static_cast<std::size_t>(stride);
  }

  // The rows above the next one are done with: their pages go, a few
  // megabytes at a time.
  void DiscardDoneRows() {
    const std::uint8_t* planes[3] = {FPlane, FGreen, FBlue};
    const std::size_t strides[3] = {FStride, FGreenStride, FBlueStride};
    const std::size_t next = static_cast<std::size_t>(FNextRow);
    if ((next - FDiscardedRows) * FStride < kDiscardBytes && FNextRow < FHeight) return;
    for (int c = 0; c < (FPlanar ? 3 : 1); ++c)
      DiscardPages(planes[c] + FDiscardedRows * strides[c], planes[c] + next * strides[c]);
    FDiscardedRows = next;
  }

  // The decoded picture as three 8-bit planes R, G, B of the picture's
  // size; false when it is anything else. (The storage depth is asked:
  // libheif leaves a grid's planes without a stated range.)
  bool TakePlanes() {
    heif_image* img = FState->image;
    if (heif_image_get_colorspace(img) != heif_colorspace_RGB ||
        heif_image_get_chroma_format(img) != heif_chroma_444)
      return false;
    const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
    const std::uint8_t* planes[3];
    int strides[3];
    for (int c = 0; c < 3; ++c) {
      planes[c] = heif_image_get_plane(img, channels[c], &strides[c]);
      if (!planes[c] || heif_image_get_bits_per_pixel(img, channels[c]) != 8 ||
          heif_image_get_width(img, channels[c]) != FWidth ||
          heif_image_get_height(img, channels[c]) != FHeight || strides[c] < FWidth)
        return false;
    }
    FPlane = planes[0];
    FStride = static_cast<std::size_t>(strides[0]);
    FGreen = planes[1];
    FGreenStride = static_cast<std::size_t>(strides[1]);
    FBlue = planes[2];
    FBlueStride = static_cast<std::size_t>(strides[2]);
    FPlanar = true;
    return true;
  }

  TPictureFileRef FFile;
  THeifInput FInput;
  std::unique_ptr<THeifState> FState;
  bool FAlpha = false;
  bool FPremultiplied = false;
  const std::uint8_t* FPlane = nullptr;  // RGB(A), or Y of YCbCr
  std::size_t FStride = 0;
  bool FPlanar = false;  // FPlane is red, with green and blue planes beside it
  const std::uint8_t *FGreen = nullptr, *FBlue = nullptr;
  std::size_t FGreenStride = 0, FBlueStride = 0;
  int FNextRow = 0;
  std::size_t FDiscardedRows = 0;  // rows whose pages are gone
};

}  // namespace

std::unique_ptr<TPictureSource> OpenHeifFile(const TPictureFileRef& file) {
  if (file->Size() < 12) throw EIEError("Damaged HEIF file: too short");
  return std::make_unique<THeifSource>(file);
}

std::unique_ptr<TPictureSource> OpenHeifPicture(const TPictureBytes& bytes) {
  return OpenHeifFile(PictureFileOfBytes(bytes));
}

}  // namespace qv
