/*
 * A wake-up at an absolute monotonic moment through a timer descriptor. The descriptor is made and
 * given to FLTK's loop on the first At; when it turns readable, Fired reads the expiration count
 * and calls the wake function. Cancel disarms it but keeps the descriptor until destruction.
 */
#include "platform/ui/posix/WakeClock.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

WakeClock::WakeClock(std::function<void()> wake) : FWake(std::move(wake)) {}

WakeClock::~WakeClock() {
  // A clock never set has no descriptor to remove.
  if (FFd < 0) return;
  Fl::remove_fd(FFd);
  close(FFd);
}

void WakeClock::At(std::int64_t us) {
  if (FFd < 0) {
    FFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (FFd < 0) throw Exception("Cannot create a timer");
    Fl::add_fd(FFd, FL_READ, Fired, this);
  }
  itimerspec at{};
  // Zero would disarm: a moment already past is the first microsecond.
  const std::int64_t when = std::max<std::int64_t>(1, us);
  // Example: 2500001 us gives 2 s and 500001000 ns.
  at.it_value.tv_sec = static_cast<time_t>(when / 1000000);
  at.it_value.tv_nsec = static_cast<long>(when % 1000000) * 1000;
  timerfd_settime(FFd, TFD_TIMER_ABSTIME, &at, nullptr);
}

void WakeClock::Cancel() {
  if (FFd < 0) return;
  itimerspec off{};
  timerfd_settime(FFd, 0, &off, nullptr);
}

void WakeClock::Fired(int fd, void* self) {
  std::uint64_t expirations = 0;
  // A read that gets nothing, as when the descriptor has no expiration left to read, wakes no one.
  if (read(fd, &expirations, sizeof expirations) <= 0) return;
  static_cast<WakeClock*>(self)->FWake();
}

}  // namespace qv::ui
