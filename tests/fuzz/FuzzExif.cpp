// The EXIF orientation reader on arbitrary APP1 payloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/picture/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int orientation = qv::ExifOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  return 0;
}
