// JPEG XL files whose pictures are far larger than what they code: a small
// frame on a huge canvas, and a picture coded at an eighth of its size.
#include <jxl/encode.h>

#include <stdexcept>

#include "Crafted.h"

namespace qvgen {
namespace {

struct TJxlWriter {
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  ~TJxlWriter() { JxlEncoderDestroy(enc); }
};

void Check(JxlEncoderStatus s, const char* what) {
  if (s != JXL_ENC_SUCCESS) throw std::runtime_error(std::string("JPEG XL crafter: ") + what);
}

Bytes Drain(JxlEncoder* enc) {
  Bytes out(4096);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  for (;;) {
    const JxlEncoderStatus s = JxlEncoderProcessOutput(enc, &next, &avail);
    if (s == JXL_ENC_SUCCESS) break;
    if (s != JXL_ENC_NEED_MORE_OUTPUT) throw std::runtime_error("JPEG XL crafter: encode failed");
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

// Lossless 8-bit RGB of the given size, one frame of frameWidth x
// frameHeight grey pixels; `settings(frame, layer)` sets each frame's own
// options and says whether there is such a layer (one frame at least).
template <typename Settings>
Bytes Write(std::uint32_t width, std::uint32_t height, std::uint32_t frameWidth,
            std::uint32_t frameHeight, Settings settings) {
  TJxlWriter w;
  if (!w.enc) throw std::runtime_error("JPEG XL crafter: out of memory");
  // A box of text makes the file as large as a few kilobytes: what a
  // file's size says about its pixels is then no obstacle.
  Check(JxlEncoderUseContainer(w.enc, JXL_TRUE), "container");
  Check(JxlEncoderUseBoxes(w.enc), "boxes");
  const Bytes text(2800, ' ');
  Check(JxlEncoderAddBox(w.enc, "xml ", text.data(), text.size(), JXL_FALSE), "box");
  JxlEncoderCloseBoxes(w.enc);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = width;
  info.ysize = height;
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.uses_original_profile = JXL_TRUE;
  Check(JxlEncoderSetBasicInfo(w.enc, &info), "basic info");
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  Check(JxlEncoderSetColorEncoding(w.enc, &colour), "colour");
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(w.enc, nullptr);
  Check(JxlEncoderSetFrameLossless(frame, JXL_TRUE), "lossless");
  Check(JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, 1), "effort");
  const Bytes pixels(static_cast<std::size_t>(frameWidth) * frameHeight * 3, 128);
  JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  for (int layer = 0; settings(frame, layer); ++layer)
    Check(JxlEncoderAddImageFrame(frame, &format, pixels.data(), pixels.size()), "frame");
  JxlEncoderCloseInput(w.enc);
  return Drain(w.enc);
}

}  // namespace

Bytes CraftJxlCanvas(std::uint32_t width, std::uint32_t height, int tile, bool reference) {
  const auto side = static_cast<std::uint32_t>(tile);
  return Write(width, height, side, side,
               [side, reference](JxlEncoderFrameSettings* frame, int layer) {
                 if (layer > (reference ? 1 : 0)) return false;
                 JxlFrameHeader header;
                 JxlEncoderInitFrameHeader(&header);
                 header.layer_info.have_crop = JXL_TRUE;
                 header.layer_info.crop_x0 = static_cast<std::int32_t>(layer * side);
                 header.layer_info.crop_y0 = 0;
                 header.layer_info.xsize = side;
                 header.layer_info.ysize = side;
                 // The first of two layers kept as a reference, which the
                 // decoder holds at the canvas's size.
                 header.layer_info.save_as_reference = reference && layer == 0 ? 1 : 0;
                 Check(JxlEncoderSetFrameHeader(frame, &header), "frame header");
                 return true;
               });
}

Bytes CraftJxlUpsampled(std::uint32_t width, std::uint32_t height) {
  return Write(width, height, (width + 7) / 8, (height + 7) / 8,
               [](JxlEncoderFrameSettings* frame, int layer) {
                 if (layer > 0) return false;
                 Check(JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_RESAMPLING, 8),
                       "resampling");
                 Check(JxlEncoderFrameSettingsSetOption(
                           frame, JXL_ENC_FRAME_SETTING_ALREADY_DOWNSAMPLED, 1),
                       "downsampled");
                 return true;
               });
}

}  // namespace qvgen
