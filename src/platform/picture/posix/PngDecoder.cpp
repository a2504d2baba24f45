// PNG through libpng: palette, grey, 16-bit, alpha and interlaced files all
// become 8-bit RGB (alpha composed over black). Plain files stream row by
// row, and so does the file: it is read a piece at a time as libpng asks,
// so neither the picture nor the file is ever whole in memory. Interlaced
// ones are read whole on the first request, since their last pass touches
// every row. libpng reports errors by longjmp to the setjmp of
// the small function that made the call (which holds no C++ objects).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

// What libpng reads next: the file, through a buffer of a few pages
// (libpng asks for a chunk's 8-byte header, then its data, mostly 8 KB).
struct TPngInput {
  const TPictureFile* file;
  std::uint64_t filePos;  // of the buffer's end
  std::uint8_t buffer[1 << 16];
  std::size_t bufferPos, bufferEnd;
  char message[200];
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<TPngInput*>(png_get_io_ptr(png));
  while (length > 0) {
    if (in->bufferPos == in->bufferEnd) {
      const std::size_t n = in->file->ReadAt(in->filePos, in->buffer, sizeof in->buffer);
      if (n == 0) png_error(png, "PNG data ended early");
      in->filePos += n;
      in->bufferPos = 0;
      in->bufferEnd = n;
    }
    const std::size_t n = std::min<std::size_t>(length, in->bufferEnd - in->bufferPos);
    std::memcpy(out, in->buffer + in->bufferPos, n);
    in->bufferPos += n;
    out += n;
    length -= n;
  }
}

void PngError(png_structp png, png_const_charp message) {
  auto* in = static_cast<TPngInput*>(png_get_error_ptr(png));
  std::snprintf(in->message, sizeof in->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

struct TPngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  TPngInput input{};
  ~TPngState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

class TPngSource : public TPictureSource {
 public:
  explicit TPngSource(TPictureFileRef file)
      : FFile(std::move(file)), FState(std::make_unique<TPngState>()) {
    TPngInput& in = FState->input;
    in.file = FFile.get();
    png_byte signature[8];
    if (FFile->ReadAt(0, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
      throw EIEError("Damaged PNG file: not a PNG file");
    FState->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, PngError, PngWarning);
    if (!FState->png) throw EIEError("Not enough memory to read a PNG file");
    FState->info = png_create_info_struct(FState->png);
    if (!FState->info) throw EIEError("Not enough memory to read a PNG file");
    if (!ReadHeader()) Fail();
    FWidth = static_cast<int>(FPngWidth);
    FHeight = static_cast<int>(FPngHeight);
    // Plain rows stream; an interlaced picture is held whole, so it must
    // fit the engine's limit, which is known before anything is decoded.
    if (FInterlaced)
      CheckedPictureBytes(FWidth, FHeight, FChannels);
    else
      CheckPictureSides(FWidth, FHeight);
    // Deflate packs at most about 1032 bytes into one; 1-bit rows hold 8
    // pixels a byte.
    CheckPlausibleSize(FWidth, FHeight, FFile->Size(), 16384);
    FRow.reset(new std::uint8_t[static_cast<std::size_t>(FWidth) * FChannels]);
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    for (int i = 0; i < count; ++i, dest += stride, ++FNextRow) {
      if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
      const std::uint8_t* row;
      if (FInterlaced) {
        if (!FWhole) ReadWhole();
        row = FWhole.get() + static_cast<std::size_t>(FNextRow) * FWidth * FChannels;
      } else {
        if (!ReadRow(FRow.get())) Fail();
        row = FRow.get();
      }
      if (FChannels == 4)
        ComposeOverBlack(row, dest, FWidth);
      else
        std::memcpy(dest, row, static_cast<std::size_t>(FWidth) * 3);
    }
  }

 private:
  bool ReadHeader() {
    png_structp png = FState->png;
    png_infop info = FState->info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &FState->input, PngRead);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    // Only the picture's own chunks are read (and tRNS, its transparency):
    // text, colour profiles, palettes of suggestions, times and the like are
    // skipped unread, so a hostile length in one of them costs nothing.
    // libpng would otherwise allocate and clear whatever length a chunk
    // declares, however few bytes follow.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // What libpng still buffers is bounded all the same.
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_set_chunk_cache_max(png, 128);
    png_read_info(png, info);
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &FPngWidth, &FPngHeight, &bitDepth, &colorType, &interlace, nullptr,
                 nullptr);
    png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    FInterlaced = interlace != PNG_INTERLACE_NONE;
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    FChannels = png_get_channels(png, info);
    return FChannels == 3 || FChannels == 4;
  }
  bool ReadRow(std::uint8_t* row) {
    if (setjmp(png_jmpbuf(FState->png))) return false;
    png_read_row(FState->png, row, nullptr);
    return true;
  }
  void ReadWhole() {
    auto whole = AllocatePicture(FWidth, FHeight, FChannels);
    std::unique_ptr<png_bytep[]> rows(new png_bytep[static_cast<std::size_t>(FHeight)]);
    for (int y = 0; y < FHeight; ++y)
      rows[y] = whole.get() + static_cast<std::size_t>(y) * FWidth * FChannels;
    if (!ReadImage(rows.get())) Fail();
    FWhole = std::move(whole);
  }
  bool ReadImage(png_bytepp rows) {
    if (setjmp(png_jmpbuf(FState->png))) return false;
    png_read_image(FState->png, rows);
    return true;
  }
  [[noreturn]] void Fail() {
    const char* why = FState->input.message[0] ? FState->input.message : "unsupported layout";
    throw EIEError(String("Damaged PNG file: ") + why);
  }

  TPictureFileRef FFile;
  std::unique_ptr<TPngState> FState;
  png_uint_32 FPngWidth = 0, FPngHeight = 0;
  int FChannels = 3;
  bool FInterlaced = false;
  int FNextRow = 0;
  std::unique_ptr<std::uint8_t[]> FRow;
  std::unique_ptr<std::uint8_t[]> FWhole;
};

}  // namespace

std::unique_ptr<TPictureSource> OpenPngFile(const TPictureFileRef& file) {
  return std::make_unique<TPngSource>(file);
}

std::unique_ptr<TPictureSource> OpenPngPicture(const TPictureBytes& bytes) {
  return OpenPngFile(PictureFileOfBytes(bytes));
}

}  // namespace qv
