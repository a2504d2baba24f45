// Input from outside while the program's loop runs: xdotool is started as
// a process and the loop is pumped until it has ended and the expected
// event has arrived.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/Poll.h"

namespace qv::test {

// Runs the application's loop until done() holds; false at the deadline.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
// Runs xdotool on the private display with the loop pumped meanwhile.
void Xdotool(const std::vector<std::string>& args);

}  // namespace qv::test
