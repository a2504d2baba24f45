// JPEG XL through libjxl: lossless or lossy, 8 to 16 bits, with alpha and
// with the code stream's orientation.
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <stdexcept>

#include "Encoders.h"

namespace qvgen {
namespace {

// Owns the libjxl encoder and a two-thread runner for one call; the destructor frees both, so an
// exception thrown by Check after construction still releases them.
struct TEncoder {
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  void* runner = JxlThreadParallelRunnerCreate(nullptr, 2);
  ~TEncoder() {
    JxlEncoderDestroy(enc);
    JxlThreadParallelRunnerDestroy(runner);
  }
};

// Turns any libjxl status other than success into a std::runtime_error labelled with the failing
// step, so callers see one error type from every writer.
void Check(JxlEncoderStatus s, const char* what) {
  if (s != JXL_ENC_SUCCESS) throw std::runtime_error(std::string("JPEG XL writer: ") + what);
}

}  // namespace

// The steps run in this order: runner and boxes, basic info, colour encoding, frame settings, the
// pixel frame, closing input, then draining the output.
Bytes EncodeJxl(const RgbImage& image, const JxlOptions& options, const AlphaPlane* alpha) {
  TEncoder e;
  if (!e.enc || !e.runner) throw std::runtime_error("JPEG XL writer: out of memory");
  Check(JxlEncoderSetParallelRunner(e.enc, JxlThreadParallelRunner, e.runner), "runner");
  if (options.exifOrientation > 0) {
    // The Exif box: a 4-byte offset to the TIFF header, then the structure.
    Check(JxlEncoderUseContainer(e.enc, JXL_TRUE), "container");
    Check(JxlEncoderUseBoxes(e.enc), "boxes");
    // ExifWithOrientation returns an APP1 payload beginning "Exif\0\0"; skipping those six bytes
    // leaves the TIFF structure, and the zero offset written before it says the TIFF header starts
    // right after.
    const Bytes exif = ExifWithOrientation(options.exifOrientation);
    Bytes box = {0, 0, 0, 0};
    box.insert(box.end(), exif.begin() + 6, exif.end());
    Check(JxlEncoderAddBox(e.enc, "Exif", box.data(), box.size(), JXL_FALSE), "exif");
    // Closing boxes tells the encoder that no more boxes follow, so it can finish the container
    // once the frame is done.
    JxlEncoderCloseBoxes(e.enc);
  }
  // A distance of zero or below selects lossless mode.
  const bool lossless = options.distance <= 0;
  const bool deep = options.bitDepth > 8;
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(image.width);
  info.ysize = static_cast<std::uint32_t>(image.height);
  info.bits_per_sample = static_cast<std::uint32_t>(options.bitDepth);
  info.num_color_channels = options.grey ? 1 : 3;
  // Lossless frames keep the original colour profile; the lossy path lets libjxl convert to its
  // internal colour space.
  info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
  info.orientation = static_cast<JxlOrientation>(options.orientation);
  if (alpha) {
    info.num_extra_channels = 1;
    // One pixel buffer carries every channel in one sample type, so alpha gets the same bit depth
    // as the colours.
    info.alpha_bits = info.bits_per_sample;
  }
  Check(JxlEncoderSetBasicInfo(e.enc, &info), "basic info");
  JxlColorEncoding colour;
  // The second argument picks a grey sRGB encoding when there is one colour channel.
  JxlColorEncodingSetToSRGB(&colour, options.grey ? JXL_TRUE : JXL_FALSE);
  Check(JxlEncoderSetColorEncoding(e.enc, &colour), "colour");
  JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(e.enc, nullptr);
  if (lossless)
    Check(JxlEncoderSetFrameLossless(frame, JXL_TRUE), "lossless");
  else
    Check(JxlEncoderSetFrameDistance(frame, options.distance), "distance");
  Check(JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, options.effort),
        "effort");

  const int colours = options.grey ? 1 : 3;
  const int channels = colours + (alpha ? 1 : 0);
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  // Samples are interleaved, two bytes each when deep; for example, 45 by 31 RGB with alpha at 12
  // bits is 1395 * 4 * 2 = 11160 bytes.
  std::vector<std::uint8_t> bytes(pixels * channels * (deep ? 2 : 1));
  for (std::size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < channels; ++c) {
      // A grey picture's value is its red (the caller passes grey pixels).
      const std::uint8_t v = c < colours ? image.pixels[i * 3 + c] : (*alpha)[i];
      if (deep) {
        // The 8-bit value as a 16-bit sample (v * 257); the writer keeps
        // bits_per_sample of it.
        reinterpret_cast<std::uint16_t*>(bytes.data())[i * channels + c] =
            static_cast<std::uint16_t>(v * 257);
      } else {
        bytes[i * channels + c] = v;
      }
    }
  // Native byte order matches the uint16_t stores above.
  JxlPixelFormat format = {static_cast<std::uint32_t>(channels),
                           deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  Check(JxlEncoderAddImageFrame(frame, &format, bytes.data(), bytes.size()), "frame");
  JxlEncoderCloseInput(e.enc);

  // Output starts at 64 KiB and doubles whenever libjxl reports that it needs more room.
  Bytes out(64 * 1024);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  for (;;) {
    const JxlEncoderStatus s = JxlEncoderProcessOutput(e.enc, &next, &avail);
    if (s == JXL_ENC_SUCCESS) break;
    if (s != JXL_ENC_NEED_MORE_OUTPUT) throw std::runtime_error("JPEG XL writer: encode failed");
    // The count already written is taken before resizing, since resize may move the buffer; after
    // a full first pass, used is 65536, the buffer grows to 131072 and avail becomes 65536.
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  // Trims the buffer to the bytes actually written.
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

}  // namespace qvgen
