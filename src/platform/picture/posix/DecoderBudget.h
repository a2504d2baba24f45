// Engine internals: what a decoder library may hold on its own while it
// reads a picture, beside the engine's buffers.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture/PictureSource.h"

namespace qv {

// Working memory a library may take for a picture it can only decode whole
// and at full size (no strips, no reduced decode). With the picture the
// show makes from it and the program itself, a show stays within about half
// a gigabyte whatever a photo's header claims; larger pictures of such a
// kind are refused, by their size in pixels, before the library starts.
constexpr std::size_t kLibraryWorkingBytes = std::size_t{320} << 20;

// A decoder that reads in strips keeps each strip within this.
constexpr std::size_t kDecoderStripBytes = std::size_t{64} << 20;

// The check of a decoder that never holds the whole picture at its stated
// size (it streams strips, or decodes a reduced picture): only each side is
// limited here; the buffers it makes are checked as they are made.
inline void CheckStreamedSides(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
    throw EIEError("The picture size " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels is out of range: each side holds 1 to " +
                   std::to_string(kMaxPictureSide) + " pixels");
}

inline std::size_t LibraryWorkingBytes() {
  return std::min(kLibraryWorkingBytes, PictureByteLimit());
}

// Throws EIEError "<kind> pictures are read up to N pixels; this one is
// W x H" when width x height at bytesPerPixel of the library's working
// memory would exceed the budget.
inline void CheckLibraryWorkingSet(const char* kind, std::int64_t width, std::int64_t height,
                                   double bytesPerPixel) {
  const double limit = static_cast<double>(LibraryWorkingBytes()) / bytesPerPixel;
  if (static_cast<double>(width) * static_cast<double>(height) <= limit) return;
  throw EIEError(String(kind) + " pictures are read up to " +
                 std::to_string(static_cast<std::int64_t>(limit)) + " pixels; this one is " +
                 std::to_string(width) + " x " + std::to_string(height));
}

}  // namespace qv
