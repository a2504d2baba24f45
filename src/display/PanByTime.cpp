#include "display/PanByTime.h"

#include <algorithm>

namespace qv {

namespace {

// True when `moment` comes before `from` on the wrapping tick count: more
// than half its range on reads as earlier.
bool Before(std::uint32_t moment, std::uint32_t from) { return moment - from > 0x7FFFFFFFu; }

std::int64_t Modulo(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace

std::int64_t PanStepsBetween(std::uint32_t from, std::uint32_t to, std::uint32_t tickInterval) {
  // Unsigned subtraction reads across a wrap.
  if (Before(to, from)) return 0;
  return std::int64_t{to - from} / std::max<std::uint32_t>(1, tickInterval);
}

TPanPosition PanPositionAfter(const TPanStart& start, std::int64_t steps,
                              std::int32_t pictureWidth, std::int32_t windowWidth) {
  const std::int64_t travel = std::int64_t{pictureWidth} - windowWidth;
  const std::int32_t direction = start.Position.Step < 0 ? -1 : 1;
  if (travel <= 0) return {0, direction};
  // A start outside the travel (the window grew since) begins at the end
  // it lies beyond.
  const std::int64_t from = std::clamp<std::int64_t>(start.Position.ScrollPos, 0, travel);
  // One round trip is 2 * travel steps long; its phase p shows column p on
  // the way out (p < travel) and 2 * travel - p on the way back.
  const std::int64_t round = 2 * travel;
  const std::int64_t phase0 = direction > 0 ? from : Modulo(round - from, round);
  const std::int64_t phase = Modulo(phase0 + std::max<std::int64_t>(0, steps), round);
  if (phase < travel) return {static_cast<std::int32_t>(phase), 1};
  return {static_cast<std::int32_t>(round - phase), -1};
}

TPanPosition WrappedPanPositionAfter(const TPanStart& start, std::int64_t steps,
                                     std::int32_t pictureWidth, std::int32_t windowWidth) {
  if (pictureWidth <= windowWidth) return PanPositionAfter(start, steps, pictureWidth, windowWidth);
  const std::int32_t direction = start.Position.Step < 0 ? -1 : 1;
  const std::int64_t width = pictureWidth;
  // Steps modulo the width first, so that no product can overflow.
  const std::int64_t moved = Modulo(std::max<std::int64_t>(0, steps), width) * direction;
  return {static_cast<std::int32_t>(Modulo(start.Position.ScrollPos + moved, width)), direction};
}

TPanStart TurnedPan(const TPanStart& current, std::uint32_t tick, const TPanPosition& shown,
                    std::uint32_t tickInterval, bool wrapped, std::int32_t pictureWidth,
                    std::int32_t windowWidth) {
  if (PanStartsAfter(current, tick))
    return {current.Tick, {current.Position.ScrollPos, -current.Position.Step}};
  const TPanStart from{tick, shown};
  const TPanPosition next = wrapped ? WrappedPanPositionAfter(from, 1, pictureWidth, windowWidth)
                                    : PanPositionAfter(from, 1, pictureWidth, windowWidth);
  return {tick + std::max<std::uint32_t>(1, tickInterval), {next.ScrollPos, -next.Step}};
}

bool PanStartsAfter(const TPanStart& start, std::uint32_t moment) {
  return Before(moment, start.Tick);
}

}  // namespace qv
