// The display window outside the plain show: under a debugger, and in
// preview mode, where it is created but never shown and lives as long as
// the host's preview window is visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"
// Xlib last: its macros (None, Bool) clash with other names.
#include <X11/Xlib.h>

namespace qv::test {
namespace {

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";

class ShowModesTest : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<XServer>(320, 200);
    display = std::make_unique<XDisplay>(server->DisplayName());
    const std::string picture = home.Root() + "/a.bmp";
    TestPicture{400, 200, 1}.WriteBmp(picture);
    home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", "1"}});
    home.WriteFileList({picture});
  }

  std::unique_ptr<Process> Start(const std::string& program, std::vector<std::string> args,
                                 std::map<std::string, std::optional<std::string>> extra = {}) {
    auto env = home.Environment();
    env["DISPLAY"] = server->DisplayName();
    for (auto& [name, value] : extra) env[name] = value;
    return std::make_unique<Process>(program, args, env);
  }

  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
};

// A tracer makes the window an ordinary one: not on top, so a debugger can
// be seen beside it.
TEST_F(ShowModesTest, UnderADebuggerTheWindowIsNotOnTop) {
  // (The leak checker of the sanitizer build cannot run under a tracer.)
  XWindow window = 0;
  auto traced = StartShowWithWindow(
      *display,
      [&] {
        return Start("strace", {"-f", "-o", "/dev/null", kProgram, "/s"},
                     {{"ASAN_OPTIONS", "detect_leaks=0"}});
      },
      window, 60s, "Quindle Vorlune Screen Saver");
  ASSERT_NE(window, 0u) << traced->Output();
  EXPECT_FALSE(display->OverrideRedirect(window));
  const auto states = display->AtomProperty(window, "_NET_WM_STATE");
  EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_ABOVE"), 0);

  // A key ends it as usual (killing the tracer would leave it running).
  display->Key("x");
  EXPECT_EQ(traced->WaitForExit(20s), 0);

  // The same show without a tracer stays above everything.
  auto plain = StartShowWithWindow(
      *display, [&] { return Start(kProgram, {"/s"}); }, window, 60s);
  ASSERT_NE(window, 0u) << plain->Output();
  EXPECT_TRUE(display->OverrideRedirect(window));
  const auto plainStates = display->AtomProperty(window, "_NET_WM_STATE");
  EXPECT_EQ(std::count(plainStates.begin(), plainStates.end(), "_NET_WM_STATE_ABOVE"), 1);
}

// A host preview window of the test's own, made visible late and hidden
// later: the preview process waits for it, never shows a window, lets a
// show start meanwhile, and ends when the host hides its window.
TEST_F(ShowModesTest, PreviewLivesWhileTheHostWindowIsVisible) {
  Display* host = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(host, nullptr);
  Window preview = XCreateSimpleWindow(host, DefaultRootWindow(host), 10, 10, 160, 120, 0, 0, 0);
  XSync(host, False);

  auto process = Start(kProgram, {"/p", std::to_string(preview)});
  EXPECT_FALSE(process->WaitForExit(700ms)) << "ended before the host window showed";
  XMapWindow(host, preview);
  XSync(host, False);
  EXPECT_FALSE(process->WaitForExit(700ms)) << "ended while the host window is visible";
  EXPECT_TRUE(display->FindWindows({.Pid = process->Pid()}).empty());

  // While the preview runs, a show can start.
  XWindow showWindow = 0;
  auto show = StartShowWithWindow(
      *display, [&] { return Start(kProgram, {"/s"}); }, showWindow, 60s);
  EXPECT_NE(showWindow, 0u);
  show.reset();

  XUnmapWindow(host, preview);
  XSync(host, False);
  EXPECT_EQ(process->WaitForExit(5s), 0);
  XDestroyWindow(host, preview);
  XCloseDisplay(host);
}

TEST_F(ShowModesTest, PreviewWithoutAHostWindowEndsAtOnce) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/p"}, std::vector<std::string>{"/p", "0"},
        std::vector<std::string>{"/p", "123456789"}}) {
    auto process = Start(kProgram, args);
    EXPECT_EQ(process->WaitForExit(10s), 0) << args.back();
  }
}

}  // namespace
}  // namespace qv::test
