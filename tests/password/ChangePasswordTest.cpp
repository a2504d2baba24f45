// The change-password mode, run in-process: the process end is replaced by
// an exception, the boxes are recorded, and the stand-in MPR.DLL records the
// arguments it was called with.
#include <gtest/gtest.h>

#include <vector>

#include "PasswordTestSupport.h"
#include "app/ScreenSaverUtils.h"
#include "saver/ScreenSaverPassword.h"
#include "support/MessageBoxRecorder.h"

namespace qv::test {
namespace {

struct ProcessEnded {
  int exitCode;
};

void SetArguments(const std::vector<std::string>& args) {
  std::vector<std::string> all{"quorlune"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  SetCommandLine(static_cast<int>(argv.size()), argv.data());
}

class ChangePasswordTest : public PasswordTest {
 protected:
  void SetUp() override {
    PasswordTest::SetUp();
    SetProcessEndForTesting([](int exitCode) { throw ProcessEnded{exitCode}; });
  }
  void TearDown() override {
    SetProcessEndForTesting(nullptr);
    SetArguments({});
    ParentWindow = 0;
    PasswordTest::TearDown();
  }
  // Runs the routine and returns the exit code it ended the process with.
  int RunChange() {
    try {
      ChangeScreenSaverPassword();
    } catch (const ProcessEnded& ended) {
      return ended.exitCode;
    }
    ADD_FAILURE() << "the routine returned instead of ending the process";
    return -1;
  }
};

struct ChangeCase {
  const char* name;
  std::vector<std::string> args;
  HWND parent;  // what the command line made ParentWindow
  const char* systemFolder;
  std::string message;   // "" = no box; "{folder}" stands for the system folder
  std::string recorded;  // what MPR.DLL was called with; "" = not called
};

class ChangePasswordCaseTest : public ChangePasswordTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangePasswordCaseTest, EndsWithExitCodeZeroAfterItsBox) {
  const ChangeCase& c = GetParam();
  UseSystemFolder(c.systemFolder);
  SetArguments(c.args);
  ParentWindow = c.parent;
  MessageBoxRecorder boxes;

  EXPECT_EQ(RunChange(), 0);

  std::string message = c.message;
  if (auto at = message.find("{folder}"); at != std::string::npos)
    message.replace(at, 8, TestSystemFolder(c.systemFolder));
  if (message.empty()) {
    EXPECT_TRUE(boxes.Boxes().empty());
  } else {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const TRecordedBox& box = boxes.Boxes()[0];
    EXPECT_EQ(box.Text, message);
    EXPECT_EQ(box.Caption, "Shufflane Screen Saver");
    EXPECT_EQ(box.Flags, MB_ICONERROR);
    EXPECT_EQ(box.Owner, c.parent);
  }
  EXPECT_EQ(Log(ChangeLog).value_or(""), c.recorded.empty() ? "" : c.recorded + "\n");
  // Whatever happened after loading, the library was given back.
  if (std::string(c.systemFolder) == "empty") {
    EXPECT_EQ(Log(LoadLog), std::nullopt);
  } else {
    EXPECT_EQ(Log(LoadLog).value_or(""), "loaded\nreleased\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePasswordCaseTest,
    ::testing::Values(
        ChangeCase{"HandleAsSecondArgument", {"/a", "1234"}, 1234, "yes", "", "SCRSAVE 1234 0 0"},
        ChangeCase{"HexadecimalHandle", {"-A", "0x2A00"}, 0x2A00, "yes", "", "SCRSAVE 10752 0 0"},
        ChangeCase{"NoHandle", {"/a"}, 0, "yes", "'' is not a valid integer value", ""},
        // /a:1234 gives ParentWindow but no second argument.
        ChangeCase{"ColonForm", {"/a:1234"}, 1234, "yes", "'' is not a valid integer value", ""},
        ChangeCase{"HandleNotANumber",
                   {"/a", "12ab"},
                   0,
                   "yes",
                   "'12ab' is not a valid integer value",
                   ""},
        // Two blanks after the dash: the parts join without extra blanks.
        ChangeCase{"NoLibrary",
                   {"/a", "1234"},
                   1234,
                   "empty",
                   "Could not load library {folder}MPR.DLL -  The password cannot be changed",
                   ""},
        ChangeCase{"NoEntryPoint",
                   {"/a", "1234"},
                   1234,
                   "noentry",
                   "Libarary {folder}MPR.DLL does not contain PwdChangePasswordA used to set the "
                   "password!",
                   ""}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

#if defined(_WIN32)
// The whole road from the command line: /a:1234 sets the owner of the box
// and still lacks the second argument.
TEST_F(ChangePasswordTest, ColonFormThroughTheCommandLine) {
  UseSystemFolder("yes");
  SetArguments({"/a:1234"});
  MessageBoxRecorder boxes;
  int exitCode = -1;
  try {
    ParseCommandLine();
  } catch (const ProcessEnded& ended) {
    exitCode = ended.exitCode;
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(SaverMode, smChangePassword);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Owner, 1234u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "'' is not a valid integer value");
  EXPECT_EQ(Log(ChangeLog), std::nullopt);
}
#else
// On Linux the mode never loads a library: one box says that the screen
// locker owns the password, owned by the command line's window, and the
// process ends with code 0, whatever the command line holds.
TEST_F(ChangePasswordTest, OnLinuxTheModeSaysTheScreenLockerOwnsThePassword) {
  UseSystemFolder("yes");  // a library that would record a call
  const struct {
    std::vector<std::string> args;
    HWND owner;
  } cases[] = {{{"/a"}, 0}, {{"/a", "1234"}, 1234}, {{"/a:1234"}, 1234}, {{"-A", "0x2A00"}, 0x2A00}};
  for (const auto& c : cases) {
    SetArguments(c.args);
    MessageBoxRecorder boxes;
    int exitCode = -1;
    try {
      ParseCommandLine();
    } catch (const ProcessEnded& ended) {
      exitCode = ended.exitCode;
    }
    EXPECT_EQ(exitCode, 0) << c.args[0];
    EXPECT_EQ(SaverMode, smChangePassword);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.args[0];
    const TRecordedBox& box = boxes.Boxes()[0];
    EXPECT_EQ(box.Owner, c.owner) << c.args[0];
    EXPECT_EQ(box.Text, ScreenLockerPasswordNote);
    EXPECT_EQ(box.Caption, "Quindle Vorlune Screen Saver");
    EXPECT_EQ(box.Flags, MB_ICONINFORMATION);
  }
  EXPECT_EQ(Log(LoadLog), std::nullopt);
  EXPECT_EQ(Log(ChangeLog), std::nullopt);
}
#endif

}  // namespace
}  // namespace qv::test
