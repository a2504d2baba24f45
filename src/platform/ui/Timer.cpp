#include <exception>

#include "platform/ui/FltkInternals.h"
#include "platform/ui/FormParts.h"

namespace qv {

TTimer::TTimer(TForm* owner) : FOwner(owner) { ui::AttachComponent(owner, this); }

TTimer::~TTimer() {
  Disarm();
  ui::DetachComponent(FOwner, this);
}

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
  Disarm();
  if (FInterval == 0) return;  // a zero interval never ticks
  Fl::add_timeout(FInterval / 1000.0, Fire, this);
  FArmed = true;
}

void TTimer::Disarm() {
  Fl::remove_timeout(Fire, this);
  FArmed = false;
}

void TTimer::Fire(void* self) {
  auto* timer = static_cast<TTimer*>(self);
  timer->FArmed = false;
  if (!timer->FEnabled) return;
  if (timer->FInTick) {
    // Due while its own handler runs a nested loop: waits for a new period.
    timer->Arm();
    return;
  }
  std::exception_ptr error;
  timer->FInTick = true;
  try {
    if (timer->OnTimer) timer->OnTimer(timer);
  } catch (...) {
    error = std::current_exception();
  }
  timer->FInTick = false;
  // The next period starts when the handler has ended, unless the handler
  // started one itself by enabling the timer again.
  if (timer->FEnabled && !timer->FArmed) timer->Arm();
  // The error report comes after the tick, so ticks go on while it is open.
  if (error) ui::Guard([&] { std::rethrow_exception(error); });
}

}  // namespace qv
