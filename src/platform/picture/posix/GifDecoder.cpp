// GIF through giflib: the first frame, placed on the logical screen. Pixels
// the frame leaves uncovered and transparent pixels are black (composed over
// black). Only the first frame is decoded: an animation's later frames are
// never read, so their size costs nothing.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

struct TGifInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<TGifInput*>(gif->UserData);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), in->size - in->pos);
  if (n == 0) return 0;
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

[[noreturn]] void GifFail(int code) {
  const char* why = GifErrorString(code);
  throw EIEError(String("Damaged GIF file: ") + (why ? why : "cannot decode"));
}

std::unique_ptr<TPictureSource> DecodeGif(const TPictureBytes& bytes) {
  TGifInput in{bytes->data(), bytes->size(), 0};
  int error = 0;
  std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&in, GifRead, &error));
  if (!gif) GifFail(error);
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) GifFail(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw EIEError("Damaged GIF file: no picture in it");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) GifFail(gif->Error);
      while (ext) {
        if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
        code = 0;  // only the first block of an extension carries its header
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) GifFail(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) GifFail(gif->Error);
    break;
  }
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map) throw EIEError("Damaged GIF file: no colour table");
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    throw EIEError("Damaged GIF file: bad frame size");
  // A frame that reaches past the logical screen widens the picture.
  const int width = std::max<int>(gif->SWidth, frame.Left + frame.Width);
  const int height = std::max<int>(gif->SHeight, frame.Top + frame.Height);
  // LZW codes are at least 1 bit for at most 4096 pixels, and an uncovered
  // screen would cost nothing: both are held to that ratio.
  CheckPlausibleSize(width, height, bytes->size(), 4096);
  auto pixels = AllocatePicture(width, height, 3);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  std::memset(pixels.get(), 0, stride * height);

  std::unique_ptr<GifPixelType[]> line(new GifPixelType[static_cast<std::size_t>(frame.Width)]);
  auto putLine = [&](int y) {
    if (DGifGetLine(gif.get(), line.get(), frame.Width) == GIF_ERROR) GifFail(gif->Error);
    std::uint8_t* out = pixels.get() + stride * (frame.Top + y) + frame.Left * 3;
    for (int x = 0; x < frame.Width; ++x, out += 3) {
      int index = line[x];
      if (index == transparent || index >= map->ColorCount) continue;  // stays black
      out[0] = map->Colors[index].Red;
      out[1] = map->Colors[index].Green;
      out[2] = map->Colors[index].Blue;
    }
  };
  if (frame.Interlace) {
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) putLine(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) putLine(y);
  }
  return std::make_unique<TBufferSource>(width, height, std::move(pixels));
}

}  // namespace

std::unique_ptr<TPictureSource> OpenGifPicture(const TPictureBytes& bytes) {
  return DecodeGif(bytes);
}

}  // namespace qv
