// The timer on Linux: a timer descriptor per timer, watched by FLTK's loop.
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/FormParts.h"

namespace qv {

// Each timer has a clock of its own that the loop watches. FLTK's own
// timeouts shorten a period started inside a late callback by the lateness,
// which would break "enabling starts a new period".

namespace {

// Setting the clock also clears any expiration not yet read, so nothing is
// read here: a short period may already have ended by the time this returns
// (the loop was preempted), and that expiration is the next tick.
void SetClock(int fd, std::uint32_t milliseconds) {
  itimerspec period{};
  period.it_value.tv_sec = milliseconds / 1000;
  period.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  timerfd_settime(fd, 0, &period, nullptr);  // one period; zero disarms
}

}  // namespace

// The loop found the clock's descriptor readable: the period is over.
struct ui::TimerClock {
  static void Fire(int, void* self) {
    auto* timer = static_cast<TTimer*>(self);
    std::uint64_t expirations = 0;
    if (read(timer->FClock, &expirations, sizeof expirations) <= 0) return;
    timer->FArmed = false;
    timer->Tick();
  }
};

TTimer::TTimer(TForm* owner) : FOwner(owner) {
  // The kernel may end a thread's timed waits up to 50 us late by default
  // (the timer slack), 5 % of the show's 1 ms period at the fastest speed:
  // the user-interface thread, which runs the timers, waits exactly.
  static const bool exactWaits = (prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0), true);
  (void)exactWaits;
  FClock = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (FClock < 0) throw Exception("Cannot create a timer");
  Fl::add_fd(FClock, FL_READ, ui::TimerClock::Fire, this);
  ui::AttachComponent(owner, this);
}

TTimer::~TTimer() {
  Fl::remove_fd(FClock);
  close(FClock);
  ui::DetachComponent(FOwner, this);
}

void TTimer::ArmQuietly() {
  if (FInterval == 0) {  // a zero interval never ticks
    Disarm();
    return;
  }
  SetClock(FClock, FInterval);
  FArmed = true;
}

void TTimer::Disarm() {
  SetClock(FClock, 0);
  FArmed = false;
}

}  // namespace qv
