// The change-password mode of the real program on a private X server. On
// Linux the screen locker owns the password: one box says so, whatever the
// command line, even with a system folder whose MPR.DLL would answer, and
// the process ends with exit code 0 once the box is closed. (The Windows
// build's own route runs under Wine: tests/windows.)
#include <gtest/gtest.h>

#include "PasswordTestSupport.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

class ChangePasswordProgramTest : public PasswordTest {
 protected:
  ChangePasswordProgramTest() : Server(800, 600) {}
  Process Run(const std::vector<std::string>& args, const std::string& situation) {
    // The message box's fonts come through fontconfig, whose caches live
    // until the process ends: the sanitizer build is told so.
    const std::string suppressions =
        std::string(QV_SOURCE_DIR) + "/tests/password/third-party-leaks.supp";
    return Process(QV_PROGRAM, args,
                   {{"DISPLAY", Server.DisplayName()},
                    {"QV_SYSTEM_FOLDER", TestSystemFolder(situation)},
                    {"LSAN_OPTIONS", "suppressions=" + suppressions}});
  }
  XServer Server;
};

TEST_F(ChangePasswordProgramTest, OneBoxSaysTheScreenLockerOwnsThePasswordThenExitCodeZero) {
  const std::vector<std::string> cases[] = {{"/a"}, {"/a:1234"}, {"/a", "1234"}};
  XDisplay display(Server.DisplayName());
  for (const auto& args : cases) {
    Process program = Run(args, "yes");
    const auto box =
        display.WaitForWindow({"Quindle Vorlune Screen Saver", std::nullopt, true}, 30s);
    ASSERT_TRUE(box.has_value()) << args[0] << ": no box\n" << program.Output();
    EXPECT_TRUE(program.Running()) << "the process waits for the box to be closed";
    EXPECT_EQ(display.FindWindows({.Pid = program.Pid()}).size(), 1u) << "one box, no other window";
    // Closing the box the way a user does: Enter on its OK button.
    if (const auto g = display.Geometry(*box))
      display.MovePointer(g->X + g->Width / 2, g->Y + g->Height / 2);
    display.Key("Return");
    EXPECT_EQ(program.WaitForExit(30s), 0) << args[0] << "\n" << program.Output();
  }
  EXPECT_EQ(Log(LoadLog), std::nullopt);
  EXPECT_EQ(Log(ChangeLog), std::nullopt);
}

}  // namespace
}  // namespace qv::test
