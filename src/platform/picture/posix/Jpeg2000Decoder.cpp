// JPEG 2000 through OpenJPEG: the boxed file (.jp2) and the bare code stream
// (.j2k .j2c .jpc), told apart by their first bytes. Grey, grey with alpha,
// RGB, RGBA and sYCC pictures of any precision become 8-bit RGB; components
// smaller than the picture (subsampled chroma) are stretched by repetition.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/picture/posix/DecoderBudget.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

struct TJ2kInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  char message[256];
};

OPJ_SIZE_T J2kRead(void* out, OPJ_SIZE_T length, void* user) {
  auto* in = static_cast<TJ2kInput*>(user);
  std::size_t n = std::min<std::size_t>(length, in->size - in->pos);
  if (n == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return n;
}
OPJ_OFF_T J2kSkip(OPJ_OFF_T count, void* user) {
  auto* in = static_cast<TJ2kInput*>(user);
  if (count < 0) return -1;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->size - in->pos);
  in->pos += n;
  return static_cast<OPJ_OFF_T>(n);
}
OPJ_BOOL J2kSeek(OPJ_OFF_T offset, void* user) {
  auto* in = static_cast<TJ2kInput*>(user);
  if (offset < 0 || static_cast<std::uint64_t>(offset) > in->size) return OPJ_FALSE;
  in->pos = static_cast<std::size_t>(offset);
  return OPJ_TRUE;
}
void J2kError(const char* msg, void* user) {
  auto* in = static_cast<TJ2kInput*>(user);
  if (!in->message[0]) {
    std::snprintf(in->message, sizeof in->message, "%s", msg);
    // OpenJPEG ends its messages with a line break.
    std::size_t len = std::strlen(in->message);
    while (len && (in->message[len - 1] == '\n' || in->message[len - 1] == '\r'))
      in->message[--len] = 0;
  }
}
void J2kQuiet(const char*, void*) {}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Where the code stream begins: at 0 in a bare one, after the header of the
// "jp2c" box in a boxed file; npos when there is none to be found.
std::size_t CodeStreamStart(const std::uint8_t* data, std::size_t size, bool boxed) {
  if (!boxed) return 0;
  std::size_t pos = 0;
  while (size - pos >= 8) {
    std::uint64_t length = Big32(data + pos);
    std::size_t header = 8;
    if (length == 1) {
      if (size - pos < 16) break;
      length = std::uint64_t{Big32(data + pos + 8)} << 32 | Big32(data + pos + 12);
      header = 16;
    }
    if (std::memcmp(data + pos + 4, "jp2c", 4) == 0) return pos + header;
    if (length < header || length > size - pos) break;  // 0 = to the end: no code stream after
    pos += static_cast<std::size_t>(length);
  }
  return std::string::npos;
}

// OpenJPEG sets up every tile of the grid, each component of it taking about
// 2 KB, while it reads the header: a file of a few hundred bytes that claims
// a 1 x 1 pixel tile grid over a picture would cost gigabytes and seconds
// before any size check. Every tile needs at least one tile part of 12 bytes
// (SOT) in the file, so a grid with more tiles than that is damage; and the
// bookkeeping must fit the memory a picture may take.
void CheckTileGrid(const std::uint8_t* data, std::size_t size, bool boxed) {
  const std::size_t start = CodeStreamStart(data, size, boxed);
  // SOC, SIZ marker, Lsiz, Rsiz, then eight 32-bit fields and Csiz.
  if (start == std::string::npos || size - start < 4 + 4 + 32 + 2) return;
  const std::uint8_t* siz = data + start;
  if (siz[0] != 0xFF || siz[1] != 0x4F || siz[2] != 0xFF || siz[3] != 0x51) return;
  const std::uint32_t width = Big32(siz + 8), height = Big32(siz + 12);
  const std::uint32_t tileWidth = Big32(siz + 24), tileHeight = Big32(siz + 28);
  const std::uint32_t tileX = Big32(siz + 32), tileY = Big32(siz + 36);
  const std::uint32_t components = std::uint32_t{siz[40]} << 8 | siz[41];
  // A grid OpenJPEG cannot use at all is left for it to report.
  if (tileWidth == 0 || tileHeight == 0 || width <= tileX || height <= tileY) return;
  const std::uint64_t across = (std::uint64_t{width} - tileX + tileWidth - 1) / tileWidth;
  const std::uint64_t down = (std::uint64_t{height} - tileY + tileHeight - 1) / tileHeight;
  const std::uint64_t tiles = across * down;
  if (tiles > size / 12)
    throw EIEError("Damaged JPEG 2000 file: more tiles than the file has room for");
  if (tiles * std::max<std::uint32_t>(components, 1) * 2048 > PictureByteLimit())
    throw EIEError("Not enough memory for the tiles of the JPEG 2000 file");
}

struct TJ2kState {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  TJ2kState() = default;
  TJ2kState(const TJ2kState&) = delete;
  TJ2kState& operator=(const TJ2kState&) = delete;
  ~TJ2kState() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

std::uint8_t Scaled(int value, const opj_image_comp_t& c) {
  if (c.sgnd) value += 1 << (c.prec - 1);
  if (value < 0) return 0;
  const int max = (1 << c.prec) - 1;
  if (value > max) value = max;
  if (c.prec == 8) return static_cast<std::uint8_t>(value);
  return static_cast<std::uint8_t>((static_cast<std::int64_t>(value) * 255 + max / 2) / max);
}

std::int64_t CeilShift(std::int64_t v, int r) { return (v + (std::int64_t{1} << r) - 1) >> r; }

// OpenJPEG decodes a whole tile into 32-bit samples per component: a
// 10000 x 10000 picture held 1.2 GB that way. So the picture is decoded in
// strips of rows, each by a decoder of its own limited to the strip's area
// (OpenJPEG then decodes only the code blocks that touch it), and, where
// the picture is to be shrunk, at a lower resolution level of the wavelet
// transform, which costs a quarter of the memory and work per level.
class TJ2kSource : public TPictureSource {
 public:
  explicit TJ2kSource(TPictureBytes bytes) : FBytes(std::move(bytes)) {
    const std::uint8_t* data = FBytes->data();
    const std::size_t size = FBytes->size();
    static const std::uint8_t kJp2Box[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    static const std::uint8_t kCodeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
    if (size >= sizeof kJp2Box && std::memcmp(data, kJp2Box, sizeof kJp2Box) == 0)
      FFormat = OPJ_CODEC_JP2;
    else if (size >= sizeof kCodeStream && std::memcmp(data, kCodeStream, 4) == 0)
      FFormat = OPJ_CODEC_J2K;
    else
      throw EIEError("Damaged JPEG 2000 file: not a JPEG 2000 file");
    CheckTileGrid(data, size, FFormat == OPJ_CODEC_JP2);

    TJ2kState s;
    TJ2kInput in{};
    Open(s, in);
    const opj_image_t& img = *s.image;
    if (img.x1 <= img.x0 || img.y1 <= img.y0 || img.numcomps == 0) Fail(in, "bad picture size");
    FX0 = img.x0;
    FY0 = img.y0;
    FX1 = img.x1;
    FY1 = img.y1;
    FComponents = img.numcomps;
    const std::int64_t w = FX1 - FX0, h = FY1 - FY0;
    CheckStreamedSides(w, h);
    CheckPlausibleSize(w, h, size, 16384);
    // The levels a reduced decode may drop: every component must keep one.
    FLevels = 0;
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(s.codec)) {
      FSingleTile = info->tw == 1 && info->th == 1;
      OPJ_UINT32 least = 33;
      if (info->m_default_tile_info.tccp_info)
        for (OPJ_UINT32 c = 0; c < info->nbcomps; ++c)
          least = std::min(least, info->m_default_tile_info.tccp_info[c].numresolutions);
      opj_destroy_cstr_info(&info);
      FLevels = least >= 1 && least <= 33 ? static_cast<int>(least) - 1 : 0;
    }
    SetSize();
  }

  bool Crop(int top, int count) override {
    if (FStripEnd > 0 || FCropped || top < 0 || count < 1 || top > FHeight - count) return false;
    FCropTop = top;
    FCropped = true;
    FHeight = count;
    return true;
  }

  bool Reduce(int minWidth, int minHeight) override {
    if (FStripEnd > 0 || FReduce != 0 || FCropped) return false;
    int r = 0;
    while (r < FLevels && Side(FX0, FX1, r + 1) >= minWidth && Side(FY0, FY1, r + 1) >= minHeight)
      ++r;
    if (r == 0) return false;
    FReduce = r;
    SetSize();
    return true;
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * 3;
    for (int i = 0; i < count; ++i, ++FNextRow, dest += stride) {
      if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
      if (FNextRow >= FStripEnd) DecodeStrip();
      std::memcpy(dest, FStrip.get() + static_cast<std::size_t>(FNextRow - FStripStart) * rowBytes,
                  rowBytes);
    }
  }

 private:
  static std::int64_t Side(std::int64_t from, std::int64_t to, int r) {
    return CeilShift(to, r) - CeilShift(from, r);
  }
  void SetSize() {
    FWidth = static_cast<int>(Side(FX0, FX1, FReduce));
    FHeight = static_cast<int>(Side(FY0, FY1, FReduce));
    // Rows per strip: OpenJPEG holds 4 bytes per sample of each component
    // decoded, and the strip's RGB is 3 more per pixel.
    const std::size_t rowBytes =
        static_cast<std::size_t>(FWidth) * (4 * std::min<OPJ_UINT32>(FComponents, 4) + 3);
    FStripRows = static_cast<int>(std::min<std::size_t>(
        std::max<std::size_t>(kDecoderStripBytes / rowBytes, 128), static_cast<std::size_t>(FHeight)));
  }

  [[noreturn]] static void Fail(const TJ2kInput& in, const char* what) {
    throw EIEError(String("Damaged JPEG 2000 file: ") + (in.message[0] ? in.message : what));
  }

  // A decoder on the bytes with the header read.
  void Open(TJ2kState& s, TJ2kInput& in) const {
    in = TJ2kInput{FBytes->data(), FBytes->size(), 0, {0}};
    s.codec = opj_create_decompress(FFormat);
    if (!s.codec) Fail(in, "cannot start the decoder");
    opj_set_error_handler(s.codec, J2kError, &in);
    opj_set_warning_handler(s.codec, J2kQuiet, &in);
    opj_set_info_handler(s.codec, J2kQuiet, &in);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(s.codec, &params)) Fail(in, "cannot start the decoder");
    // A cut-short code stream is an error, not a blurred picture.
    opj_decoder_set_strict_mode(s.codec, OPJ_TRUE);
    s.stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!s.stream) Fail(in, "cannot start the decoder");
    opj_stream_set_user_data(s.stream, &in, nullptr);
    opj_stream_set_user_data_length(s.stream, in.size);
    opj_stream_set_read_function(s.stream, J2kRead);
    opj_stream_set_skip_function(s.stream, J2kSkip);
    opj_stream_set_seek_function(s.stream, J2kSeek);
    if (!opj_read_header(s.stream, s.codec, &s.image) || !s.image) Fail(in, "bad header");
  }

  // Decodes the next strip of rows (of the reduced picture) into FStrip as
  // RGB.
  void DecodeStrip() {
    const std::int64_t first = FStripEnd, last = std::min<std::int64_t>(first + FStripRows, FHeight);
    FStrip.reset();
    // A picture of one tile keeps its decoder from strip to strip, which
    // OpenJPEG allows there (and then does not decode the tile's code
    // blocks again); otherwise each strip has a decoder of its own.
    std::unique_ptr<TJ2kState> own;
    std::unique_ptr<TJ2kInput> ownInput;
    if (!FKept) {
      own = std::make_unique<TJ2kState>();
      ownInput = std::make_unique<TJ2kInput>();
      Open(*own, *ownInput);
      const opj_image_t& header = *own->image;
      if (header.x0 != FX0 || header.y0 != FY0 || header.x1 != FX1 || header.y1 != FY1 ||
          header.numcomps != FComponents)
        Fail(*ownInput, "the header changed");
      if (FReduce &&
          !opj_set_decoded_resolution_factor(own->codec, static_cast<OPJ_UINT32>(FReduce)))
        Fail(*ownInput, "cannot decode at a lower resolution");
    }
    TJ2kState& s = own ? *own : *FKept;
    TJ2kInput& in = own ? *ownInput : *FKeptInput;
    if (own && FSingleTile) {
      FKept = std::move(own);
      FKeptInput = std::move(ownInput);
    }
    opj_image_t& img = *s.image;
    // The area in full-resolution coordinates whose reduced rows are
    // first..last of the picture.
    const std::int64_t top = CeilShift(FY0, FReduce) + FCropTop + first;
    const std::int64_t areaTop = std::max<std::int64_t>(FY0, top << FReduce);
    const std::int64_t areaBottom = std::min<std::int64_t>(FY1, (top + (last - first)) << FReduce);
    if (!opj_set_decode_area(s.codec, s.image, static_cast<OPJ_INT32>(FX0),
                             static_cast<OPJ_INT32>(areaTop), static_cast<OPJ_INT32>(FX1),
                             static_cast<OPJ_INT32>(areaBottom)))
      Fail(in, "cannot decode the area");
    if (!opj_decode(s.codec, s.stream, s.image) ||
        (!FKept && !opj_end_decompress(s.codec, s.stream)))
      Fail(in, "cannot decode");

    const int n = static_cast<int>(img.numcomps);
    const bool colour = n >= 3;
    const int used = colour ? 3 : 1;
    const int alphaIndex = colour ? (n >= 4 ? 3 : -1) : (n >= 2 ? 1 : -1);
    for (int c = 0; c < n; ++c) {
      const opj_image_comp_t& comp = img.comps[c];
      if (!comp.data || comp.prec < 1 || comp.prec > 31 || comp.dx == 0 || comp.dy == 0 ||
          comp.w == 0 || comp.h == 0)
        Fail(in, "unsupported component layout");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * 3;
    FStrip = AllocateScratch(rowBytes * static_cast<std::size_t>(last - first));
    const bool ycc = img.color_space == OPJ_CLRSPC_SYCC && colour;
    const std::int64_t left = CeilShift(FX0, FReduce);
    for (std::int64_t y = first; y < last; ++y) {
      std::uint8_t* out = FStrip.get() + static_cast<std::size_t>(y - first) * rowBytes;
      const std::int64_t py = top + (y - first);
      for (std::int64_t x = 0; x < FWidth; ++x, out += 3) {
        int v[4] = {0, 0, 0, 255};
        auto sample = [&](int c) {
          const opj_image_comp_t& comp = img.comps[c];
          // Component sample covering picture pixel (x, y), clamped inside.
          std::int64_t cx = (x + left) / comp.dx - comp.x0, cy = py / comp.dy - comp.y0;
          cx = std::clamp<std::int64_t>(cx, 0, comp.w - 1);
          cy = std::clamp<std::int64_t>(cy, 0, comp.h - 1);
          return comp.data[cy * comp.w + cx];
        };
        for (int c = 0; c < used; ++c) v[c] = Scaled(sample(c), img.comps[c]);
        if (ycc) {
          const double Y = v[0], cb = v[1] - 128.0, cr = v[2] - 128.0;
          v[0] = static_cast<int>(std::lround(std::clamp(Y + 1.402 * cr, 0.0, 255.0)));
          v[1] = static_cast<int>(
              std::lround(std::clamp(Y - 0.344136 * cb - 0.714136 * cr, 0.0, 255.0)));
          v[2] = static_cast<int>(std::lround(std::clamp(Y + 1.772 * cb, 0.0, 255.0)));
        }
        if (!colour) v[1] = v[2] = v[0];
        if (alphaIndex >= 0) v[3] = Scaled(sample(alphaIndex), img.comps[alphaIndex]);
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((v[c] * v[3] + 127) / 255);
      }
    }
    FStripStart = static_cast<int>(first);
    FStripEnd = static_cast<int>(last);
    if (FStripEnd == FHeight) {  // the last strip: the decoder goes now
      FKept.reset();
      FKeptInput.reset();
    }
  }

  TPictureBytes FBytes;
  OPJ_CODEC_FORMAT FFormat = OPJ_CODEC_J2K;
  std::int64_t FX0 = 0, FY0 = 0, FX1 = 0, FY1 = 0;  // the picture on the reference grid
  OPJ_UINT32 FComponents = 0;
  int FLevels = 0;  // wavelet levels that a reduced decode may drop
  bool FSingleTile = false;
  std::unique_ptr<TJ2kState> FKept;  // the decoder of a single tile
  std::unique_ptr<TJ2kInput> FKeptInput;
  int FReduce = 0;  // levels dropped
  bool FCropped = false;
  int FCropTop = 0;  // the first row delivered, when cropped
  int FStripRows = 0;
  std::unique_ptr<std::uint8_t[]> FStrip;
  int FStripStart = 0, FStripEnd = 0;  // rows of the picture in FStrip
  int FNextRow = 0;
};

}  // namespace

std::unique_ptr<TPictureSource> OpenJpeg2000Picture(const TPictureBytes& bytes) {
  return std::make_unique<TJ2kSource>(bytes);
}

}  // namespace qv
