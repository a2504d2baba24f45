// An AV1 decoder plugin for libheif, used for 8-bit AVIF pictures without
// alpha. libheif's own runs dav1d with frame threads, which keeps several
// whole frames of working memory (a 16000 x 2400 AVIF peaked at 268 MB
// decoding alone), and then converts the YCbCr picture into RGB planes
// beside it. This one runs dav1d without frame delay (one frame in flight:
// the picture and a few rows of state), into buffers of our own, and turns
// the picture into RGB planes itself, giving back the YCbCr rows' pages as
// it goes; libheif then has the RGB planes it would have made and makes
// nothing more. The colours follow the container's description (matrix,
// range), or the sequence header's where it has none; chroma is taken from
// the nearest sample, as libheif does. Anything else
// (deeper samples) is refused, and the caller decodes with libheif's own.
#include "platform/picture/posix/HeifAv1Decoder.h"

#include <dav1d/dav1d.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/picture/posix/DiscardPages.h"
#include "platform/picture/PictureSource.h"

namespace qv {
namespace {

constexpr const char* kName = "qv-av1-rgb";

// The colours the container states for the picture being decoded (its
// 'colr' box), which win over the coded picture's own.
struct TContainerColours {
  bool known = false;
  int matrix = 0;
  bool fullRange = true;
  unsigned frameLimit = 0;  // pixels a coded frame may have (dav1d's check)
  bool large = false;       // worth a second decoding thread
};

std::mutex gContainerMutex;
TContainerColours gContainer;  // guarded by gContainerMutex

heif_error Ok() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }
heif_error Error(const char* message) {
  return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

// dav1d's picture in one buffer of our own, so that its rows can be given
// back while the RGB planes fill.
int AllocatePicture(Dav1dPicture* pic, void*) {
  // Sides rounded to 128 and 64 bytes of padding, as dav1d asks.
  const std::size_t w = (static_cast<std::size_t>(pic->p.w) + 127) & ~std::size_t{127};
  const std::size_t h = (static_cast<std::size_t>(pic->p.h) + 127) & ~std::size_t{127};
  const int bytes = pic->p.bpc > 8 ? 2 : 1;
  const bool chroma = pic->p.layout != DAV1D_PIXEL_LAYOUT_I400;
  const std::size_t ss_x = pic->p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
  const std::size_t ss_y = pic->p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
  const std::size_t lumaStride = w * bytes, chromaStride = chroma ? (w >> ss_x) * bytes : 0;
  const std::size_t lumaSize = lumaStride * h, chromaSize = chromaStride * (h >> ss_y);
  const std::size_t total = (lumaSize + 2 * chromaSize + 64 + 63) & ~std::size_t{63};
  if (total > PictureByteLimit()) return DAV1D_ERR(ENOMEM);
  auto* buffer = static_cast<std::uint8_t*>(std::aligned_alloc(64, total));
  if (!buffer) return DAV1D_ERR(ENOMEM);
  pic->data[0] = buffer;
  pic->data[1] = chroma ? buffer + lumaSize : nullptr;
  pic->data[2] = chroma ? buffer + lumaSize + chromaSize : nullptr;
  pic->stride[0] = static_cast<std::ptrdiff_t>(lumaStride);
  pic->stride[1] = static_cast<std::ptrdiff_t>(chromaStride);
  pic->allocator_data = buffer;
  return 0;
}

void ReleasePicture(Dav1dPicture* pic, void*) { std::free(pic->allocator_data); }

// YCbCr to RGB in 14-bit fixed point, from the matrix and range of the
// sequence header (H.273 matrix coefficients; unknown ones as BT.601).
struct TYcc {
  bool identity = false;  // GBR: Y is green, Cb blue, Cr red
  int yScale, yOffset, crR, cbG, crG, cbB;

  TYcc(int matrix, bool fullRange) {
    double kr = 0.299, kb = 0.114;  // BT.601 (5, 6 and unspecified)
    switch (matrix) {
      case DAV1D_MC_IDENTITY: identity = true; break;
      case DAV1D_MC_BT709: kr = 0.2126, kb = 0.0722; break;
      case DAV1D_MC_FCC: kr = 0.30, kb = 0.11; break;
      case DAV1D_MC_SMPTE240: kr = 0.212, kb = 0.087; break;
      case DAV1D_MC_BT2020_NCL:
      case DAV1D_MC_BT2020_CL: kr = 0.2627, kb = 0.0593; break;
      default: break;
    }
    const double kg = 1 - kr - kb;
    const double ys = fullRange ? 1.0 : 255.0 / 219.0, cs = fullRange ? 1.0 : 255.0 / 224.0;
    const double one = 1 << 14;
    yScale = static_cast<int>(ys * one + 0.5);
    yOffset = fullRange ? 0 : 16;
    crR = static_cast<int>(2 * (1 - kr) * cs * one + 0.5);
    cbB = static_cast<int>(2 * (1 - kb) * cs * one + 0.5);
    cbG = static_cast<int>(-2 * kb * (1 - kb) / kg * cs * one - 0.5);
    crG = static_cast<int>(-2 * kr * (1 - kr) / kg * cs * one - 0.5);
    if (identity) cbB = crR = static_cast<int>(ys * one + 0.5);
  }

  static std::uint8_t Clamp(int v) {
    v = (v + (1 << 13)) >> 14;
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }

  // One row; chroma sample x >> ssX serves pixel x. The loops are apart so
  // that each vectorises.
  void Row(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, int ssX,
           int width, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    if (!cb) {
      for (int x = 0; x < width; ++x) r[x] = g[x] = b[x] = Clamp((y[x] - yOffset) * yScale);
    } else if (identity) {
      for (int x = 0; x < width; ++x) {
        g[x] = Clamp((y[x] - yOffset) * yScale);
        b[x] = Clamp((cb[x >> ssX] - yOffset) * cbB);
        r[x] = Clamp((cr[x >> ssX] - yOffset) * crR);
      }
    } else if (ssX) {
      Colour<1>(y, cb, cr, width, r, g, b);
    } else {
      Colour<0>(y, cb, cr, width, r, g, b);
    }
  }

 private:
  template <int ssX>
  void Colour(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, int width,
              std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    for (int x = 0; x < width; ++x) {
      const int l = (y[x] - yOffset) * yScale;
      const int u = cb[x >> ssX] - 128, v = cr[x >> ssX] - 128;
      r[x] = Clamp(l + crR * v);
      g[x] = Clamp(l + cbG * u + crG * v);
      b[x] = Clamp(l + cbB * u);
    }
  }
};

// Rows are converted, and their pages given back, this many bytes of luma
// at a time.
constexpr std::size_t kDiscardBytes = 1 << 20;

struct TDecoder {
  std::vector<std::uint8_t> data;
};

heif_error ToRgb(Dav1dPicture& pic, heif_image** out) {
  const int w = pic.p.w, h = pic.p.h;
  if (pic.p.bpc != 8) return Error("not an 8-bit picture");
  const int matrix = gContainer.known ? gContainer.matrix : pic.seq_hdr->mtrx;
  const bool fullRange = gContainer.known ? gContainer.fullRange : pic.seq_hdr->color_range != 0;
  switch (matrix) {
    case DAV1D_MC_SMPTE_YCGCO:
    case DAV1D_MC_SMPTE2085:
    case DAV1D_MC_CHROMAT_NCL:
    case DAV1D_MC_CHROMAT_CL:
    case DAV1D_MC_ICTCP:
      return Error("colour matrix not handled here");
    default:
      break;
  }
  heif_image* image = nullptr;
  heif_error e = heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_444, &image);
  if (e.code != heif_error_Ok) return e;
  const heif_channel channels[3] = {heif_channel_R, heif_channel_G, heif_channel_B};
  std::uint8_t* planes[3];
  int strides[3];
  for (int c = 0; c < 3; ++c) {
    e = heif_image_add_plane(image, channels[c], w, h, 8);
    planes[c] = e.code == heif_error_Ok ? heif_image_get_plane(image, channels[c], &strides[c])
                                        : nullptr;
    if (!planes[c]) {
      heif_image_release(image);
      return e.code != heif_error_Ok ? e : Error("cannot make the picture");
    }
    // libheif clears a new plane, which makes all of it resident at once;
    // given back, its pages read as zeros still and come back one by one
    // as the rows are written.
    DiscardPages(planes[c], planes[c] + static_cast<std::size_t>(strides[c]) * h);
  }
  const bool chroma = pic.p.layout != DAV1D_PIXEL_LAYOUT_I400;
  const int ssX = pic.p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
  const int ssY = pic.p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
  const TYcc ycc(matrix, fullRange);
  const auto* luma = static_cast<const std::uint8_t*>(pic.data[0]);
  const auto* cb = static_cast<const std::uint8_t*>(pic.data[1]);
  const auto* cr = static_cast<const std::uint8_t*>(pic.data[2]);
  const std::size_t ls = static_cast<std::size_t>(pic.stride[0]);
  const std::size_t cs = static_cast<std::size_t>(pic.stride[1]);
  int discarded = 0;  // rows whose source pages are gone
  for (int y = 0; y < h; ++y) {
    const std::size_t cy = static_cast<std::size_t>(y >> ssY);
    ycc.Row(luma + y * ls, chroma ? cb + cy * cs : nullptr, chroma ? cr + cy * cs : nullptr, ssX,
            w, planes[0] + static_cast<std::size_t>(y) * strides[0],
            planes[1] + static_cast<std::size_t>(y) * strides[1],
            planes[2] + static_cast<std::size_t>(y) * strides[2]);
    // Chroma rows up to the next one's are still needed (4:2:0 shares them).
    const int done = y + 1;
    if (static_cast<std::size_t>(done - discarded) * ls >= kDiscardBytes) {
      DiscardPages(luma + discarded * ls, luma + done * ls);
      if (chroma) {
        const std::size_t from = static_cast<std::size_t>(discarded >> ssY) * cs;
        const std::size_t to = static_cast<std::size_t>(done >> ssY) * cs;
        DiscardPages(cb + from, cb + to);
        DiscardPages(cr + from, cr + to);
      }
      discarded = done;
    }
  }
  *out = image;
  return Ok();
}

heif_error Decode(void* self, heif_image** out) {
  auto* decoder = static_cast<TDecoder*>(self);
  if (decoder->data.empty()) return Error("no AV1 data");
  Dav1dSettings settings;
  dav1d_default_settings(&settings);
  // Tile and filter threads; the resample waits anyway.
  settings.n_threads = gContainer.large ? 2 : 1;
  settings.max_frame_delay = 1;  // no frame threads: one frame's memory
  settings.all_layers = 0;
  // A frame larger than the picture it belongs to is damage, refused
  // before dav1d allocates for it.
  settings.frame_size_limit = gContainer.frameLimit;
  settings.allocator.alloc_picture_callback = AllocatePicture;
  settings.allocator.release_picture_callback = ReleasePicture;
  Dav1dContext* context = nullptr;
  if (dav1d_open(&context, &settings) != 0) return Error("cannot start the AV1 decoder");
  Dav1dData data{};
  std::uint8_t* bytes = dav1d_data_create(&data, decoder->data.size());
  if (!bytes) {
    dav1d_close(&context);
    return Error("not enough memory");
  }
  std::memcpy(bytes, decoder->data.data(), decoder->data.size());
  Dav1dPicture pic{};
  int result = DAV1D_ERR(EAGAIN);
  // A still picture is one frame: the data goes in, the picture comes out
  // (at the latest once the data is all in). The count only guards against
  // a decoder that neither takes data nor gives a picture.
  for (int round = 0; round < 1000 && data.sz > 0 && result == DAV1D_ERR(EAGAIN); ++round) {
    result = dav1d_send_data(context, &data);
    if (result < 0 && result != DAV1D_ERR(EAGAIN)) break;
    result = dav1d_get_picture(context, &pic);
  }
  if (result == DAV1D_ERR(EAGAIN) && data.sz == 0) result = dav1d_get_picture(context, &pic);
  dav1d_data_unref(&data);
  heif_error e = result == 0 ? ToRgb(pic, out) : Error("damaged AV1 data");
  if (result == 0) dav1d_picture_unref(&pic);
  dav1d_close(&context);
  return e;
}

const heif_decoder_plugin kPlugin = {
    3,
    [] { return "low-memory AV1 to RGB"; },
    nullptr,
    nullptr,
    // Never chosen by priority (libheif's own stays the default): only by
    // name.
    [](heif_compression_format format) { return format == heif_compression_AV1 ? 1 : 0; },
    [](void** self) {
      *self = new TDecoder;
      return Ok();
    },
    [](void* self) { delete static_cast<TDecoder*>(self); },
    [](void* self, const void* data, std::size_t size) {
      auto* decoder = static_cast<TDecoder*>(self);
      const auto* p = static_cast<const std::uint8_t*>(data);
      decoder->data.insert(decoder->data.end(), p, p + size);
      return Ok();
    },
    Decode,
    [](void*, int) {},
    kName,
};

}  // namespace

heif_image* DecodeAv1ToRgbPlanes(const heif_image_handle* handle,
                                 heif_decoding_options* options) {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    registered = heif_register_decoder_plugin(&kPlugin).code == heif_error_Ok;
  });
  if (!registered) return nullptr;
  // libheif gives the decoder nothing but the coded data, so the
  // container's colours reach it here; one such decode at a time.
  std::lock_guard<std::mutex> lock(gContainerMutex);
  heif_color_profile_nclx* nclx = nullptr;
  const bool stated = heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok;
  if (stated && nclx)
    gContainer = {true, static_cast<int>(nclx->matrix_coefficients), nclx->full_range_flag != 0};
  else
    gContainer = {};
  // Freed whatever the answer: a profile libheif rejects comes allocated too.
  if (nclx) heif_nclx_color_profile_free(nclx);
  // The picture's size, either way round, with the padding of coded frames.
  const std::uint64_t side = static_cast<std::uint64_t>(std::max(
                                 heif_image_handle_get_width(handle),
                                 heif_image_handle_get_height(handle))) + 1024;
  gContainer.frameLimit = static_cast<unsigned>(std::min<std::uint64_t>(side * side, 0xFFFFFFFFu));
  gContainer.large = static_cast<std::uint64_t>(heif_image_handle_get_width(handle)) *
                         static_cast<std::uint64_t>(heif_image_handle_get_height(handle)) >=
                     kThreadedDecodePixels;
  const char* previous = options->decoder_id;
  options->decoder_id = kName;
  heif_image* image = nullptr;
  const heif_error e = heif_decode_image(handle, &image, heif_colorspace_undefined,
                                         heif_chroma_undefined, options);
  options->decoder_id = previous;
  if (e.code != heif_error_Ok) return nullptr;
  return image;
}

}  // namespace qv
