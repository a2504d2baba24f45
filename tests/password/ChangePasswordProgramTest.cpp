// The change-password mode of the real program on a private X server: the
// error box appears with its caption, and the process ends with exit code 0
// once the box is closed; a working MPR.DLL gets the handle and the process
// ends on its own.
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

TEST_F(ChangePasswordProgramTest, ErrorBoxThenExitCodeZero) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/a"}, "yes"},           // no handle
      {{"/a:1234"}, "yes"},      // the ":" form has no second argument either
      {{"/a", "1234"}, "empty"}  // no MPR.DLL in the system folder
  };
  XDisplay display(Server.DisplayName());
  for (const auto& [args, situation] : cases) {
    Process program = Run(args, situation);
    const auto box = display.WaitForWindow({"Shufflane Screen Saver", std::nullopt, true}, 30s);
    ASSERT_TRUE(box.has_value()) << args[0] << ": no box\n" << program.Output();
    EXPECT_TRUE(program.Running()) << "the process waits for the box to be closed";
    // Closing the box the way a user does: Enter on its OK button.
    if (const auto g = display.Geometry(*box))
      display.MovePointer(g->X + g->Width / 2, g->Y + g->Height / 2);
    display.Key("Return");
    EXPECT_EQ(program.WaitForExit(30s), 0) << args[0] << "\n" << program.Output();
  }
  EXPECT_EQ(Log(ChangeLog), std::nullopt);
}

TEST_F(ChangePasswordProgramTest, WorkingLibraryGetsTheHandle) {
  Process program = Run({"/a", "1234"}, "yes");
  EXPECT_EQ(program.WaitForExit(30s), 0) << program.Output();
  EXPECT_EQ(Log(ChangeLog).value_or(""), "SCRSAVE 1234 0 0\n");
}

}  // namespace
}  // namespace qv::test
