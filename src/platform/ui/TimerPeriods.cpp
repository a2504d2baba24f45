// The timer's rules, the same on every system: a period starts afresh when
// the timer is enabled or its interval changes, and again after each tick's
// handler has ended. The system's clock (ArmQuietly, Disarm and
// ui::TimerClock, which ticks) lives in posix/ and win32/.
#include <exception>

#include "platform/ui/Controls.h"
#include "platform/ui/private/FormParts.h"

namespace qv {

void TTimer::Enabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  if (FEnabled)
    Arm();
  else
    Disarm();
}

void TTimer::Interval(std::uint32_t milliseconds) {
  if (milliseconds == FInterval) return;
  FInterval = milliseconds;
  if (FEnabled) Arm();
}

void TTimer::Arm() {
  if (FInTick) FRearmedInTick = true;
  ArmQuietly();
}

void TTimer::Tick() {
  if (!FEnabled) return;
  if (FInTick && !FRearmedInTick) {
    // Due while its own handler runs a nested loop: waits for a new period.
    ArmQuietly();
    return;
  }
  std::exception_ptr error;
  const bool outerInTick = FInTick, outerRearmed = FRearmedInTick;
  FInTick = true;
  FRearmedInTick = false;
  try {
    if (OnTimer) OnTimer(this);
  } catch (...) {
    error = std::current_exception();
  }
  FInTick = outerInTick;
  FRearmedInTick = outerRearmed;
  // The next period starts when the handler has ended, unless the handler
  // started one itself by enabling the timer again.
  if (FEnabled && !FArmed) ArmQuietly();
  // The error report comes after the tick, so ticks go on while it is open.
  if (error) ui::Guard([&] { std::rethrow_exception(error); });
}

}  // namespace qv
