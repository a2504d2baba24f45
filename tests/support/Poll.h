// Waiting for a condition with a deadline: tests poll for the state they
// expect instead of sleeping a fixed time, so slow (sanitizer) builds pass.
#pragma once
#include <chrono>
#include <functional>

namespace qv::test {

using namespace std::chrono_literals;

// The deadline factor: QV_TIMEOUT_SCALE in the environment (default 1, and 3
// in sanitizer builds), so one suite fits both builds.
double TimeoutScale();

// Calls condition every step until it is true (returns true) or timeout,
// multiplied by TimeoutScale(), has passed (returns false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = 10ms);

}  // namespace qv::test
