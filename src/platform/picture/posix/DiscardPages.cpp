/*
 * Gives back only the whole pages inside a range, through madvise with MADV_DONTNEED, so partly
 * used pages at either end keep their contents.
 */
#include "platform/picture/posix/DiscardPages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace qv {

void DiscardPages(const std::uint8_t* from, const std::uint8_t* to) {
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Start rounds up and end rounds down: with 4096-byte pages, 5000 to 12000 becomes 8192 to 8192,
  // so nothing is discarded.
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) / page * page;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace qv
