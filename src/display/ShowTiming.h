// The show's clock rules: the timer interval from the speed setting and the
// test whether the current picture's time is up.
#pragma once
#include <cstdint>

namespace qv {

// Milliseconds between ticks: max(1, 1001 - speed), so speed 1000 gives 1 and
// speed 1 gives 1000. Any speed is accepted; the store does not bound it.
std::uint32_t TimerIntervalForSpeed(std::int32_t speed);

// True when a picture prepared at startTick (0 = none yet) has been shown for
// updateFrequency minutes (0 or less = never), counted in whole seconds on
// the 32-bit wrapping tick count.
bool PictureChangeDue(std::uint32_t now, std::uint32_t startTick, std::int32_t updateFrequency);

}  // namespace qv
