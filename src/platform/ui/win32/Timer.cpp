// The timer on Win32: a thread timer (SetTimer without a window, so a
// hosted show makes no window of its own for it). The timer's clock member
// holds the system's timer id. The system's timers repeat; each period is
// started afresh here, after the tick's handler, as the form library does.
#include "platform/ui/win32/Win32Internals.h"

#include <exception>
#include <map>

namespace qv {

namespace {

std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

}  // namespace

struct TimerAccess {
  // The system's call for a timer id (DispatchMessage runs it, in nested
  // loops and modal boxes as well).
  static void CALLBACK Due(::HWND, UINT, UINT_PTR id, DWORD) {
    auto found = Timers().find(id);
    if (found != Timers().end()) TTimer::Fire(static_cast<int>(id), found->second);
  }
};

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
  if (FInTick) FRearmedInTick = true;
  ArmQuietly();
}

void TTimer::ArmQuietly() {
  if (FInterval == 0) {  // a zero interval never ticks
    Disarm();
    return;
  }
  Disarm();
  // A new id each period: a tick of the previous period that is already
  // in the queue finds no timer.
  const UINT_PTR id = SetTimer(nullptr, 0, FInterval, TimerAccess::Due);
  if (id == 0) throw Exception("Cannot create a timer: " + SystemErrorText(GetLastError()));
  FClock = static_cast<int>(id);
  Timers()[id] = this;
  FArmed = true;
}

void TTimer::Disarm() {
  if (FClock != -1) {
    KillTimer(nullptr, static_cast<UINT_PTR>(FClock));
    Timers().erase(static_cast<UINT_PTR>(FClock));
    FClock = -1;
  }
  FArmed = false;
}

void TTimer::Fire(int, void* self) {
  auto* timer = static_cast<TTimer*>(self);
  timer->Disarm();  // one period: the system's timer would repeat
  if (!timer->FEnabled) return;
  if (timer->FInTick && !timer->FRearmedInTick) {
    // Due while its own handler runs a nested loop: waits for a new period.
    timer->ArmQuietly();
    return;
  }
  std::exception_ptr error;
  const bool outerInTick = timer->FInTick, outerRearmed = timer->FRearmedInTick;
  timer->FInTick = true;
  timer->FRearmedInTick = false;
  try {
    if (timer->OnTimer) timer->OnTimer(timer);
  } catch (...) {
    error = std::current_exception();
  }
  timer->FInTick = outerInTick;
  timer->FRearmedInTick = outerRearmed;
  // The next period starts when the handler has ended, unless the handler
  // started one itself by enabling the timer again.
  if (timer->FEnabled && !timer->FArmed) timer->ArmQuietly();
  // The error report comes after the tick, so ticks go on while it is open.
  if (error) ui::Guard([&] { std::rethrow_exception(error); });
}

}  // namespace qv
