// JPEG 2000 through OpenJPEG: the JP2 box file or the bare code stream,
// lossless (reversible wavelet) unless a compression ratio is asked for.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// In-memory sink for OpenJPEG; Seek and Skip can move pos back over written bytes or past the end.
struct J2kOut {
  Bytes data;
  std::size_t pos = 0;
};

OPJ_SIZE_T Write(void* buf, OPJ_SIZE_T n, void* user) {
  auto* o = static_cast<J2kOut*>(user);
  // Writing grows the buffer as needed and overwrites whatever lies at pos.
  if (o->pos + n > o->data.size()) o->data.resize(o->pos + n);
  std::memcpy(o->data.data() + o->pos, buf, n);
  o->pos += n;
  return n;
}
// Skipping past the end pads the buffer with zero bytes.
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
  auto* o = static_cast<J2kOut*>(user);
  o->pos += static_cast<std::size_t>(n);
  if (o->pos > o->data.size()) o->data.resize(o->pos);
  return n;
}
OPJ_BOOL Seek(OPJ_OFF_T n, void* user) {
  auto* o = static_cast<J2kOut*>(user);
  o->pos = static_cast<std::size_t>(n);
  if (o->pos > o->data.size()) o->data.resize(o->pos);
  return OPJ_TRUE;
}

}  // namespace

Bytes EncodeJpeg2000(const RgbImage& image, bool codeStream, float ratio) {
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  // A positive ratio gives one quality layer at that rate with the irreversible wavelet. Zero asks
  // for no rate limit, with the reversible one.
  params.tcp_rates[0] = ratio > 0 ? ratio : 0;
  params.cp_disto_alloc = 1;
  params.irreversible = ratio > 0 ? 1 : 0;
  // Enables the colour transform across the three components.
  params.tcp_mct = 1;
  // Resolutions must fit the smallest side.
  int side = std::min(image.width, image.height);
  // One more resolution for each halving that leaves the smallest side at least 1, capped at 6: a
  // side of 20 gives 5, a side of 1 gives 1.
  params.numresolution = 1;
  while (params.numresolution < 6 && (side >> params.numresolution) >= 1) ++params.numresolution;

  opj_image_cmptparm_t comps[3];
  std::memset(comps, 0, sizeof comps);
  for (auto& c : comps) {
    c.dx = c.dy = 1;
    c.w = static_cast<OPJ_UINT32>(image.width);
    c.h = static_cast<OPJ_UINT32>(image.height);
    c.prec = 8;
    c.sgnd = 0;
  }
  opj_image_t* img = opj_image_create(3, comps, OPJ_CLRSPC_SRGB);
  if (!img) throw std::runtime_error("JPEG 2000 writer: out of memory");
  img->x1 = static_cast<OPJ_UINT32>(image.width);
  img->y1 = static_cast<OPJ_UINT32>(image.height);
  // Splits the interleaved RGB bytes into OpenJPEG's three component planes.
  for (std::size_t i = 0; i < image.pixels.size() / 3; ++i)
    for (int c = 0; c < 3; ++c) img->comps[c].data[i] = image.pixels[i * 3 + c];

  opj_codec_t* codec = opj_create_compress(codeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  J2kOut out;
  // An output stream with a 64 KiB buffer.
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  // Encoding runs only if the codec and stream were both created; whichever exists is destroyed
  // before any throw.
  bool ok = codec && stream && opj_setup_encoder(codec, &params, img);
  if (ok) {
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, Write);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    ok = opj_start_compress(codec, img, stream) && opj_encode(codec, stream) &&
         opj_end_compress(codec, stream);
  }
  if (stream) opj_stream_destroy(stream);
  if (codec) opj_destroy_codec(codec);
  opj_image_destroy(img);
  if (!ok) throw std::runtime_error("JPEG 2000 writer failed");
  return out.data;
}

}  // namespace qvgen
