// The picture the pan shows a window of, kept once more in the compositor's
// pixel format (and, for a picture that goes round, with its first columns
// again after its last, so that every window is one rectangle): a frame of
// an output at the show's resolution is then one copy of a row per row.
#pragma once
#include <cstdint>
#include <memory>

namespace qv::ui::wayland {

class XrgbPicture {
 public:
  // Holds the picture (R G B rows) with `extra` of its first columns again
  // after its last; made again only when contentId differs from the one
  // held. False when it would take more than kMostBytes (frames are then
  // converted pixel by pixel) or the memory cannot be had.
  bool Hold(std::uint64_t contentId, const std::uint8_t* pixels, std::size_t rowBytes, int width,
            int height, int extra);
  void Drop();
  bool Held() const { return static_cast<bool>(FPixels); }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  const std::uint32_t* Row(int y) const {
    return FPixels.get() + static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(y);
  }

  static constexpr std::size_t kMostBytes = 256u << 20;

 private:
  std::unique_ptr<std::uint32_t[]> FPixels;
  std::uint64_t FContentId = 0;
  int FWidth = 0, FHeight = 0;
};

}  // namespace qv::ui::wayland
