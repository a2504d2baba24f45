// Alpha composed over black, for every decoder that meets an alpha channel.
#include "platform/picture/PictureDecoders.h"

namespace qv {

void ComposeOverBlack(const std::uint8_t* rgba, std::uint8_t* rgb, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, rgba += 4, rgb += 3) {
    const unsigned a = rgba[3];
    // Read all four before writing: rgb may alias rgba.
    const unsigned r = rgba[0], g = rgba[1], b = rgba[2];
    rgb[0] = static_cast<std::uint8_t>((r * a + 127) / 255);
    rgb[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
    rgb[2] = static_cast<std::uint8_t>((b * a + 127) / 255);
  }
}

}  // namespace qv
