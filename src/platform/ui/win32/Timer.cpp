// The timer on Win32: a thread timer (SetTimer without a window, so a
// hosted show makes no window of its own for it). The timer's clock member
// holds the system's timer id. The system's timers repeat; each period is
// started afresh after the tick's handler (the shared TimerPeriods.cpp), as the
// form library does.
#include "platform/ui/win32/Win32Internals.h"

#include <map>

namespace qv {

namespace {

std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

}  // namespace

struct ui::TimerClock {
  // The system's call for a timer id (DispatchMessage runs it, in nested
  // loops and modal boxes as well).
  static void CALLBACK Due(::HWND, UINT, UINT_PTR id, DWORD) {
    auto found = Timers().find(id);
    if (found == Timers().end()) return;
    TTimer* timer = found->second;
    timer->Disarm();  // one period: the system's timer would repeat
    timer->Tick();
  }
};

TTimer::TTimer(TForm* owner) : FOwner(owner) { ui::AttachComponent(owner, this); }

TTimer::~TTimer() {
  Disarm();
  ui::DetachComponent(FOwner, this);
}

void TTimer::ArmQuietly() {
  if (FInterval == 0) {  // a zero interval never ticks
    Disarm();
    return;
  }
  Disarm();
  // A new id each period: a tick of the previous period that is already
  // in the queue finds no timer.
  const UINT_PTR id = SetTimer(nullptr, 0, FInterval, ui::TimerClock::Due);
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

}  // namespace qv
