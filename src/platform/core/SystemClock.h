// The wall clock as each system reads it (posix/, win32/); the shared
// WallClockMs and WallClockUs add the build tree's test offset to it.
#pragma once
#include <cstdint>

namespace qv {

// Microseconds since 1970-01-01 UTC, as the system gives them.
std::int64_t SystemWallClockUs();

}  // namespace qv
