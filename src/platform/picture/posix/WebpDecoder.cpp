// WebP through libwebp (still pictures; an animation's first frame is not
// read by this decoder and fails cleanly).
//
// The picture is decoded when its first row is asked for, so that a step
// that shrinks it can ask first for a smaller one (libwebp then scales
// while it decodes), and a step that keeps only its middle rows for those
// (libwebp crops): the full-size picture is never made. What libwebp
// holds cannot always be bounded that way: a lossless picture is decoded
// whole as 32-bit pixels inside libwebp, whatever the output, and a
// picture's alpha plane is held whole too; a picture whose working memory
// would exceed the decoders' budget is refused by its size before libwebp
// starts (a header of a few bytes claims 16383 x 16383 at no cost).
#include <webp/decode.h>

#include <algorithm>
#include <cmath>

#include "platform/picture/posix/DecoderBudget.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

// Rows decoded beyond a crop on either side (see Decode).
constexpr int kCropMargin = 4;

class TWebpSource : public TPictureSource {
 public:
  explicit TWebpSource(TPictureBytes bytes) : FBytes(std::move(bytes)) {
    if (WebPGetFeatures(FBytes->data(), FBytes->size(), &FFeatures) != VP8_STATUS_OK)
      throw EIEError("Damaged WebP file: bad header");
    if (FFeatures.has_animation) throw EIEError("Animated WebP files are not supported");
    FWidth = FFeatures.width;
    FHeight = FFeatures.height;
    // The picture is made when its first row is read, maybe reduced.
    CheckStreamedSides(FWidth, FHeight);
    // Whatever the output, a lossless picture is held whole in libwebp.
    if (Lossless()) CheckLibraryWorkingSet("Lossless WebP", FWidth, FHeight, 4);
  }

  bool Crop(int top, int count) override {
    if (FPixels || FScaled || FCropped || top < 0 || count < 1 || top > FHeight - count)
      return false;
    FCropTop = top;
    FHeight = count;
    FCropped = true;
    return true;
  }

  bool Reduce(int minWidth, int minHeight) override {
    if (FPixels || FScaled || FCropped) return false;
    const double f = std::max(static_cast<double>(minWidth) / FWidth,
                              static_cast<double>(minHeight) / FHeight);
    if (f > 0.5) return false;  // not worth a second resampling
    FWidth = std::max(minWidth, static_cast<int>(std::ceil(FWidth * f)));
    FHeight = std::max(minHeight, static_cast<int>(std::ceil(FHeight * f)));
    FScaled = true;
    return true;
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    if (!FPixels) Decode();
    const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * 3;
    for (int i = 0; i < count; ++i, ++FNextRow, dest += stride) {
      if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
      std::copy_n(FPixels.get() + rowBytes * static_cast<std::size_t>(FNextRow + FSkip), rowBytes,
                  dest);
    }
  }

  std::unique_ptr<std::uint8_t[]> TakeBuffer() override {
    if (FNextRow != 0) return nullptr;
    if (!FPixels) Decode();
    if (FSkip) return nullptr;
    return std::move(FPixels);
  }

 private:
  bool Lossless() const { return FFeatures.format == 2; }

  void Decode() {
    // Working memory beside the engine's picture: a lossless picture's
    // 32-bit pixels, or a lossy one's alpha plane; at full size, the
    // picture itself as well.
    const double working =
        (Lossless() ? 4 : FFeatures.has_alpha ? 1 : 0) + (FScaled || FCropped ? 0 : 3);
    if (working > 0)
      CheckLibraryWorkingSet(Lossless() ? "Lossless WebP" : "WebP", FFeatures.width,
                             FFeatures.height, working);
    const bool alpha = FFeatures.has_alpha != 0;
    const int bpp = alpha ? 4 : 3;
    // libwebp crops from an even row, and its chroma upsampling treats the
    // crop's first and last rows as the picture's edges: a few rows more
    // are decoded on either side, and skipped when the rows are read.
    const int cropStart = FCropped ? std::max(0, FCropTop - kCropMargin) & ~1 : 0;
    const int cropEnd = FCropped ? std::min(FFeatures.height, FCropTop + FHeight + kCropMargin) : 0;
    FSkip = FCropped ? FCropTop - cropStart : 0;
    const int rows = FCropped ? cropEnd - cropStart : FHeight;
    auto pixels = AllocatePicture(FWidth, rows, bpp);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) throw EIEError("Damaged WebP file: cannot decode");
    if (FScaled) {
      config.options.use_scaling = 1;
      config.options.scaled_width = FWidth;
      config.options.scaled_height = FHeight;
    }
    if (FCropped) {
      config.options.use_cropping = 1;
      config.options.crop_left = 0;
      config.options.crop_top = cropStart;
      config.options.crop_width = FWidth;
      config.options.crop_height = rows;
    }
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.get();
    config.output.u.RGBA.stride = FWidth * bpp;
    config.output.u.RGBA.size = static_cast<std::size_t>(FWidth) * bpp * rows;
    const VP8StatusCode status = WebPDecode(FBytes->data(), FBytes->size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_OUT_OF_MEMORY)
      throw EIEError("Not enough memory for a picture of " + std::to_string(FFeatures.width) +
                     " x " + std::to_string(FFeatures.height) + " pixels");
    if (status != VP8_STATUS_OK) throw EIEError("Damaged WebP file: cannot decode");
    // Compose in place: each RGB row start lies before its RGBA source.
    if (alpha)
      ComposeOverBlack(pixels.get(), pixels.get(),
                       static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(rows));
    FPixels = std::move(pixels);
  }

  TPictureBytes FBytes;
  WebPBitstreamFeatures FFeatures{};
  bool FScaled = false;
  bool FCropped = false;
  int FCropTop = 0;  // the first row delivered, when cropped
  int FSkip = 0;     // rows decoded above it
  std::unique_ptr<std::uint8_t[]> FPixels;
  int FNextRow = 0;
};

}  // namespace

std::unique_ptr<TPictureSource> OpenWebpPicture(const TPictureBytes& bytes) {
  return std::make_unique<TWebpSource>(bytes);
}

}  // namespace qv
