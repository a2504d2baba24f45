/*
 * Scales deadlines for slow builds, and polls a condition until it holds or the scaled deadline
 * passes.
 */
#include "support/Poll.h"

#include <cstdlib>
#include <thread>

namespace qv::test {

double TimeoutScale() {
  if (const char* text = std::getenv("QV_TIMEOUT_SCALE")) {
    // atof gives 0 for text that is not a number, so such a value, like 0 or a negative one, is
    // ignored.
    double scale = std::atof(text);
    if (scale > 0) return scale;
  }
#if defined(__SANITIZE_ADDRESS__)
  return 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return 3;
#endif
#endif
  return 1;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::milliseconds>(timeout * TimeoutScale());
  for (;;) {
    // The condition is checked before the deadline, so it runs at least once even with a zero
    // timeout.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace qv::test
