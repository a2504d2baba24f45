#include "platform/picture/SystemMemory.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace qv {

// A 32-bit program can address far less than the machine may hold; the
// smaller of the two bounds a picture.
std::size_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return std::size_t{1} << 31;
  const DWORDLONG bytes = std::min(status.ullTotalPhys, status.ullTotalVirtual);
  if (bytes > static_cast<DWORDLONG>(SIZE_MAX)) return SIZE_MAX;
  return static_cast<std::size_t>(bytes);
}

// Large pages need a privilege a screen saver does not hold: nothing to do.
void AdviseHugePages(std::uint8_t*, std::size_t) {}

}  // namespace qv
