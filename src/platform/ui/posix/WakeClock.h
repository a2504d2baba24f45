// A wake-up at a moment of the monotonic clock (TickCountMicroseconds),
// watched by FLTK's loop: a timer descriptor set to an absolute time, so a
// wait set inside a late callback is not shortened by the lateness as
// FLTK's own timeouts would be.
#pragma once
#include <cstdint>
#include <functional>

namespace qv::ui {

class WakeClock {
 public:
  explicit WakeClock(std::function<void()> wake);
  ~WakeClock();
  WakeClock(const WakeClock&) = delete;
  WakeClock& operator=(const WakeClock&) = delete;

  // Wakes once at the moment (at once for one already past); a later call
  // replaces it.
  void At(std::int64_t us);
  void Cancel();

 private:
  static void Fired(int fd, void* self);
  std::function<void()> FWake;
  int FFd = -1;
};

}  // namespace qv::ui
