// The program itself on a private X server: configure mode's dialog, the
// application window's tool-window style, and the single-instance guard
// between show and configure instances.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/InstanceGuard.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/TempEnv.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

const std::string kProgram = QV_BUILD_DIR "/bin/quorlune";
const std::string kDialogTitle = "Configure Quindle Tickwell Screen Saver";
const std::string kApplicationTitle = "Quindle Tickwell Screen Saver";

struct StartupTest : TempEnvTest {
  XServer server{640, 480};
  XDisplay display{server.DisplayName()};
  std::map<std::string, std::optional<std::string>> env{{"DISPLAY", server.DisplayName()}};

  // Starts a dialog and waits for its window. Another instance of this user
  // elsewhere on the machine (another test run) makes it end at once, as
  // it should; then it is started again until the deadline.
  std::unique_ptr<Process> StartDialog() {
    const auto deadline = std::chrono::steady_clock::now() + 60s * TimeoutScale();
    for (;;) {
      auto dialog = std::make_unique<Process>(kProgram, std::vector<std::string>{"/c"}, env);
      std::optional<XWindow> window;
      WaitUntil(
          [&] {
            window = display.WaitForWindow({.Title = kDialogTitle, .Pid = dialog->Pid()}, 0ms);
            return window || !dialog->Running();
          },
          30s);
      if (window || dialog->Running() || dialog->ExitCode() != 0 ||
          std::chrono::steady_clock::now() >= deadline) {
        EXPECT_TRUE(window) << dialog->Output();
        return dialog;
      }
      // Started again once the other instance has let its guard go.
      WaitUntil([] { return !InstanceGuardHeld(); }, 30s);
    }
  }

  void ExpectEndsWithoutWindow(const std::vector<std::string>& args) {
    Process second(kProgram, args, env);
    bool windowSeen = false;
    bool ended = WaitUntil(
        [&] {
          if (!display.FindWindows({.Pid = second.Pid()}).empty()) windowSeen = true;
          return !second.Running();
        },
        30s, 1ms);
    ASSERT_TRUE(ended) << args[0] << " did not end";
    EXPECT_EQ(second.ExitCode(), 0) << second.Output();
    EXPECT_FALSE(windowSeen) << args[0];
  }
};

TEST_F(StartupTest, ConfigureModeShowsTheDialogOfAToolWindowApplication) {
  auto dialog = StartDialog();
  auto applicationWindows = display.FindWindows(
      {.Title = kApplicationTitle, .Pid = dialog->Pid(), .ViewableOnly = false});
  ASSERT_EQ(applicationWindows.size(), 1u);
  auto states = display.AtomProperty(applicationWindows[0], "_NET_WM_STATE");
  std::sort(states.begin(), states.end());
  EXPECT_EQ(states,
            (std::vector<std::string>{"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR"}));
  EXPECT_FALSE(display.Viewable(applicationWindows[0]));

  display.Key("Escape");  // Cancel
  EXPECT_EQ(dialog->WaitForExit(30s), 0) << dialog->Output();
}

TEST_F(StartupTest, OkClosesTheDialogToo) {
  auto dialog = StartDialog();
  display.Key("Return");
  EXPECT_EQ(dialog->WaitForExit(30s), 0) << dialog->Output();
}

// While one instance runs, a show or configure instance ends at once with
// no window; once the holder is killed with SIGKILL, a new one starts.
TEST_F(StartupTest, SecondInstancesEndWithoutAWindow) {
  auto holder = StartDialog();
  ExpectEndsWithoutWindow({"/s"});
  ExpectEndsWithoutWindow({"/c"});
  ExpectEndsWithoutWindow({});
  EXPECT_TRUE(holder->Running());
  holder->Kill(SIGKILL);
  ASSERT_EQ(holder->WaitForExit(30s), 128 + SIGKILL);
  auto next = StartDialog();
  EXPECT_TRUE(next->Running());
}

// Help and the version need no display: they print and end at once, even
// with DISPLAY naming no server.
TEST(StartupWithoutDisplayTest, HelpAndVersionPrintAndEndWithCodeZero) {
  const struct {
    std::vector<std::string> args;
    std::string expected;  // a part of the output
  } cases[] = {
      {{"--help"}, "usage: quorlune"},
      {{"-h"}, "usage: quorlune"},
      {{"--version"}, "Quindle Vorlune Screen Saver (quorlune) " QV_VERSION "\n"},
  };
  for (const std::optional<std::string>& display : {std::optional<std::string>(), std::optional<std::string>(":9999")}) {
    for (const auto& c : cases) {
      Process program(kProgram, c.args, {{"DISPLAY", display}});
      EXPECT_EQ(program.WaitForExit(30s), 0) << c.args[0] << "\n" << program.Output();
      EXPECT_NE(program.Output().find(c.expected), std::string::npos)
          << c.args[0] << "\n" << program.Output();
    }
  }
}

}  // namespace
}  // namespace qv::test
