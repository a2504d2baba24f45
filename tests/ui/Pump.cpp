/*
 * PumpUntil and Xdotool drive the application's loop while they wait, so events reach the
 * program's handlers during a test.
 */
#include "Pump.h"

#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "platform/ui/Forms.h"
#include "support/Process.h"

namespace qv::test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // Pumping on each 1 ms poll lets handlers run before done() is checked.
        Application->ProcessMessages();
        return done();
      },
      timeout, 1ms);
}

void Xdotool(const std::vector<std::string>& args) {
  Process xdotool("xdotool", args, {{"DISPLAY", PrivateServer().DisplayName()}});
  // The loop is pumped rather than the process simply awaited, so the program can read the events
  // xdotool produces meanwhile.
  bool ended = PumpUntil([&] { return !xdotool.Running(); }, 20s);
  ASSERT_TRUE(ended) << "xdotool did not end";
  ASSERT_EQ(xdotool.ExitCode(), 0) << xdotool.Output();
  // Events the server sent meanwhile are read by the next pumps.
  Application->ProcessMessages();
}

}  // namespace qv::test
