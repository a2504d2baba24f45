/*
 * Keeps the hook's byte limit in one atomic that all threads share; -1 means no planned failure.
 */
#include "platform/core/WriteFailureHook.h"

#include <algorithm>
#include <atomic>

#include "platform/core/FileIO.h"

namespace qv {

namespace {

std::atomic<long long> writeFailureAfter{-1};

}  // namespace

PlannedWrite PlanWrite(std::size_t size) {
  const long long failAfter = writeFailureAfter.load();
  if (failAfter < 0) return {size, false};
  // With the hook at 10, a 4-byte write plans all 4 bytes and then fails; a 100-byte write plans
  // only 10.
  return {std::min(size, static_cast<std::size_t>(failAfter)), true};
}

void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes) {
  writeFailureAfter.store(failAfterBytes ? static_cast<long long>(*failAfterBytes) : -1);
}

}  // namespace qv
