// HEIF through libheif: HEVC (.heic) with x265 or AV1 (.avif) with aom, 8 to
// 12 bits, with alpha, with the container's rotation and mirroring, and
// grid-tiled the way phones write their pictures (libheif of this age writes
// no grids, so the grid file is assembled here from tiles libheif encoded).
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "Encoders.h"
#include "IsoBoxes.h"

namespace qvgen {
namespace {

void Check(heif_error e, const char* what) {
  if (e.code != heif_error_Ok)
    throw std::runtime_error(std::string("HEIF writer: ") + what + ": " + e.message);
}

struct TContext {
  heif_context* ctx = heif_context_alloc();
  ~TContext() { heif_context_free(ctx); }
};
struct TImage {
  heif_image* img = nullptr;
  ~TImage() { heif_image_release(img); }
};
struct TEncoder {
  heif_encoder* enc = nullptr;
  ~TEncoder() {
    if (enc) heif_encoder_release(enc);
  }
};

heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The pixels of rows y0.. and columns x0.. of `image` (width x height) as a
// libheif picture of `bitDepth` bits, alpha from `alpha` if given.
void FillImage(TImage& out, const RgbImage& image, const AlphaPlane* alpha, int bitDepth, int x0,
               int y0, int width, int height) {
  const bool deep = bitDepth > 8;
  const int channels = alpha ? 4 : 3;
  const heif_chroma chroma =
      deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  Check(heif_image_create(width, height, heif_colorspace_RGB, chroma, &out.img), "image");
  Check(heif_image_add_plane(out.img, heif_channel_interleaved, width, height, bitDepth), "plane");
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(out.img, heif_channel_interleaved, &stride);
  const unsigned max = (1u << bitDepth) - 1;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // Outside the picture (the last tiles of a grid): its edge repeated.
      const int sx = std::min(x0 + x, image.width - 1), sy = std::min(y0 + y, image.height - 1);
      const std::uint8_t* p = image.row(sy) + sx * 3;
      std::uint8_t v[4] = {p[0], p[1], p[2], 255};
      if (alpha) v[3] = (*alpha)[static_cast<std::size_t>(sy) * image.width + sx];
      for (int c = 0; c < channels; ++c) {
        if (deep) {
          // The 8-bit value widened by scaling, as a deep camera file holds it.
          const unsigned wide = (v[c] * max + 127) / 255;
          row[(x * channels + c) * 2] = static_cast<std::uint8_t>(wide & 0xFF);
          row[(x * channels + c) * 2 + 1] = static_cast<std::uint8_t>(wide >> 8);
        } else {
          row[x * channels + c] = v[c];
        }
      }
    }
  }
}

Bytes EncodeOne(const RgbImage& image, const HeifOptions& o, const AlphaPlane* alpha, int x0,
                int y0, int width, int height, int orientation, bool tile) {
  TContext context;
  TEncoder encoder;
  Check(heif_context_get_encoder_for_format(
            context.ctx, o.av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder.enc),
        "no encoder");
  if (o.quality < 0)
    Check(heif_encoder_set_lossless(encoder.enc, 1), "lossless");
  else
    Check(heif_encoder_set_lossy_quality(encoder.enc, o.quality), "quality");
  if (o.av1) {
    heif_encoder_set_parameter(encoder.enc, "speed", "8");
    heif_encoder_set_parameter(encoder.enc, "chroma", "420");
  }
  if (!o.av1) heif_encoder_set_parameter(encoder.enc, "preset", "fast");
  TImage img;
  FillImage(img, image, alpha, o.bitDepth, x0, y0, width, height);
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_color_profile_nclx* nclx = nullptr;
  if (o.matrix != 0) {
    nclx = heif_nclx_color_profile_alloc();
    nclx->matrix_coefficients = static_cast<heif_matrix_coefficients>(o.matrix);
    nclx->full_range_flag = o.fullRange ? 1 : 0;
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    options->output_nclx_profile = nclx;
    Check(heif_image_set_nclx_color_profile(img.img, nclx), "colours");
  }
  // A grid's tile must be a plain coded picture: no 1 x 1 grid around it
  // (libheif's way of cropping a padded picture for other readers).
  if (tile) options->macOS_compatibility_workaround = 0;
  heif_image_handle* handle = nullptr;
  heif_error e = heif_context_encode_image(context.ctx, img.img, encoder.enc, options, &handle);
  heif_encoding_options_free(options);
  if (nclx) heif_nclx_color_profile_free(nclx);
  Check(e, "encode");
  if (!o.xmp.empty() && !tile) {
    e = heif_context_add_XMP_metadata(context.ctx, handle, o.xmp.data(),
                                      static_cast<int>(o.xmp.size()));
    if (e.code != heif_error_Ok) heif_image_handle_release(handle);
    Check(e, "xmp");
  }
  if (o.exifOrientation > 0 && !tile) {
    // libheif wants the TIFF structure without the "Exif\0\0" of JPEG.
    const Bytes exif = ExifWithOrientation(o.exifOrientation);
    e = heif_context_add_exif_metadata(context.ctx, handle, exif.data() + 6,
                                       static_cast<int>(exif.size() - 6));
    heif_image_handle_release(handle);
    Check(e, "exif");
  } else {
    heif_image_handle_release(handle);
  }
  Bytes out;
  heif_writer writer{1, WriteToBytes};
  Check(heif_context_write(context.ctx, &writer, &out), "write");
  return out;
}

}  // namespace

Bytes EncodeHeif(const RgbImage& image, const HeifOptions& options, const AlphaPlane* alpha) {
  if (options.gridTile <= 0)
    return EncodeOne(image, options, alpha, 0, 0, image.width, image.height, options.orientation,
                     false);
  if (alpha || options.av1) throw std::invalid_argument("grid files are written for HEVC only");
  // Tiles a multiple of 64 pixels wide and high, so the coder pads none.
  const int tile = (options.gridTile + 63) / 64 * 64;
  const int columns = (image.width + tile - 1) / tile, rows = (image.height + tile - 1) / tile;
  std::vector<Bytes> tiles;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      tiles.push_back(EncodeOne(image, options, nullptr, c * tile, r * tile, tile, tile, 1, true));
  return AssembleHeifGrid(tiles, columns, rows, image.width, image.height, options.orientation);
}

}  // namespace qvgen
