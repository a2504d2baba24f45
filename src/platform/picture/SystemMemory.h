// Engine internals: what each system tells the picture buffers about memory
// (posix/ and win32/ hold one each).
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

// The machine's physical memory in bytes; 4 GiB when it cannot be had.
std::size_t PhysicalMemory();
// A hint that a large buffer about to be filled row by row may use huge
// pages; the system may ignore it.
void AdviseHugePages(std::uint8_t* p, std::size_t bytes);

}  // namespace qv
