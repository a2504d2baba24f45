// The single-instance guard with real processes: a second instance ends at
// once without showing a window; a holder killed with SIGKILL no longer
// holds the mutex. The probe runs the same start-up as the program; the
// program itself is tested in StartupTest.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/Poll.h"
#include "support/Process.h"
#include "support/TempEnv.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

const std::string kProbe = QV_BUILD_DIR "/bin/qv_instance_probe";

struct SingleInstanceTest : TempEnvTest {
  XServer server{320, 200};
  XDisplay display{server.DisplayName()};
  std::map<std::string, std::optional<std::string>> env{{"DISPLAY", server.DisplayName()}};

  // Starts a probe and waits until its window is on the screen.
  std::unique_ptr<Process> StartHolder() {
    auto holder = std::make_unique<Process>(kProbe, std::vector<std::string>{}, env);
    auto window = display.WaitForWindow({.Title = "instance probe", .Pid = holder->Pid()}, 20s);
    EXPECT_TRUE(window) << holder->Output();
    return holder;
  }

  // A second probe must end by itself, with exit code 0, never shown.
  void ExpectSecondEndsWithoutWindow() {
    Process second(kProbe, {}, env);
    bool windowSeen = false;
    bool ended = WaitUntil(
        [&] {
          if (!display.FindWindows({.Pid = second.Pid()}).empty()) windowSeen = true;
          return !second.Running();
        },
        20s, 1ms);
    ASSERT_TRUE(ended) << "the second instance did not end";
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(second.Output(), "ended\n");  // never "shown"
  }
};

TEST_F(SingleInstanceTest, ASecondInstanceEndsWithoutAWindow) {
  auto holder = StartHolder();
  ExpectSecondEndsWithoutWindow();
  ExpectSecondEndsWithoutWindow();
  EXPECT_TRUE(holder->Running());
}

TEST_F(SingleInstanceTest, AHolderKilledWithSigkillNoLongerHoldsTheMutex) {
  auto holder = StartHolder();
  holder->Kill(SIGKILL);
  ASSERT_EQ(holder->WaitForExit(20s), 128 + SIGKILL);
  auto next = StartHolder();  // shows its window: the mutex was free
  EXPECT_TRUE(next->Running());
  ExpectSecondEndsWithoutWindow();
}

}  // namespace
}  // namespace qv::test
