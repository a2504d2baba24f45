#include "display/ShowTiming.h"

#include <algorithm>

namespace qv {

std::uint32_t TimerIntervalForSpeed(std::int32_t speed) {
  // In 64 bits, so a speed near the 32-bit limits cannot overflow; the widest
  // result, 1001 - INT32_MIN, still fits 32 unsigned bits.
  return static_cast<std::uint32_t>(std::max<std::int64_t>(1, 1001 - std::int64_t{speed}));
}

bool PictureChangeDue(std::uint32_t now, std::uint32_t startTick, std::int32_t updateFrequency) {
  if (updateFrequency <= 0) return false;
  // Unsigned subtraction: a wrap of the tick count between the two readings
  // still gives the true elapsed time.
  const std::uint32_t elapsedSeconds = startTick == 0 ? 0 : (now - startTick) / 1000;
  return std::int64_t{elapsedSeconds} >= std::int64_t{updateFrequency} * 60;
}

}  // namespace qv
