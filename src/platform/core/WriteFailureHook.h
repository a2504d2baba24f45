// The write-failure test hook of ReplaceFileAtomically (FileIO.h), the same
// for every system's writer: how much of a temporary file gets written before
// the write fails as on a full disk.
#pragma once
#include <cstddef>

namespace qv {

struct PlannedWrite {
  std::size_t bytes;     // how many bytes to write
  bool failsAfterwards;  // then fail with the system's disk-full error
};

// The write of size bytes as the hook has it: all of them when it is not set.
PlannedWrite PlanWrite(std::size_t size);

}  // namespace qv
