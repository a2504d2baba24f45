// The pan as a function of time. A frame's position is worked out for the
// moment the frame will be shown: the whole steps of the tick interval
// since the pan last started or turned, walked from where it was then. So
// every frame advances by the steps its own refresh took (the floor or the
// ceiling of the speed times the refresh period), however late the program
// itself wakes, and copies on several monitors agree on every refresh.
#pragma once
#include <cstdint>

#include "display/PanningMotion.h"

namespace qv {

// Where and when the pan last started or turned: the column shown then and
// the direction it goes on in, at a moment of the 32-bit wrapping tick
// count.
struct TPanStart {
  std::uint32_t Tick = 0;
  TPanPosition Position{0, 1};
};

// Whole steps of tickInterval ms (0 counts as 1) from `from` to `to`, both
// read from the wrapping tick count: a wrap between the two still gives the
// true count. A moment before `from` (the frame is older than the start)
// gives 0.
std::int64_t PanStepsBetween(std::uint32_t from, std::uint32_t to, std::uint32_t tickInterval);

// The column shown `steps` steps after `start` (Position.ScrollPos), and the
// direction of the next step (Position.Step), for a pan that turns back at
// either end: positions 0, 1, ... P - W, P - W - 1, ... 1, 0, 1, ... exactly
// as NextFrameColumn takes them one at a time. A picture no wider than the
// window stands at column 0.
TPanPosition PanPositionAfter(const TPanStart& start, std::int64_t steps,
                              std::int32_t pictureWidth, std::int32_t windowWidth);

// The same round a picture whose last column joins its first: the column
// (0 to P - 1) goes on in the start's direction, across the join, never
// turning back.
TPanPosition WrappedPanPositionAfter(const TPanStart& start, std::int64_t steps,
                                     std::int32_t pictureWidth, std::int32_t windowWidth);

// Key D, pressed after a frame at `tick` that showed `shown` (its column and
// the direction the pan then went on in) while the pan ran from `current`:
// the pan turns as it always has, one more step the old way at the next
// step's moment, then back. The returned start lies one interval after
// `tick`; frames before it still show `shown` (see PanStartsAfter). Pressed
// again before that moment, the turn is undone: the step comes and the pan
// goes on the old way.
TPanStart TurnedPan(const TPanStart& current, std::uint32_t tick, const TPanPosition& shown,
                    std::uint32_t tickInterval, bool wrapped, std::int32_t pictureWidth,
                    std::int32_t windowWidth);

// True when `moment` comes before the start's tick (read across the wrap).
bool PanStartsAfter(const TPanStart& start, std::uint32_t moment);

}  // namespace qv
