// The command-line grammar of the run modes, and ParseCommandLine setting
// the process globals from the process's own arguments.
#include <gtest/gtest.h>

#include "app/ScreenSaverUtils.h"
#include "platform/core/System.h"

namespace qv {
namespace {

struct CommandCase {
  std::vector<String> args;
  TSaverMode mode;
  HWND parent;
};

TEST(CommandLineTest, ArgumentsGiveModeAndParentWindow) {
  const CommandCase cases[] = {
      {{}, smConfigure, 0},
      {{"/s"}, smSaver, 0},
      {{"/S"}, smSaver, 0},
      {{"-s"}, smSaver, 0},
      {{"/-s"}, smSaver, 0},
      {{"s"}, smSaver, 0},
      {{"/p", "1234"}, smPreview, 1234},
      {{"/l", "1234"}, smPreview, 1234},
      {{"/p:1234"}, smPreview, 1234},
      {{"/p"}, smPreview, 0},
      {{"/c:1234"}, smConfigure, 1234},
      {{"/c:"}, smConfigure, 0},
      {{"/c"}, smConfigure, 0},
      {{"/x", "77"}, smConfigure, 77},
      {{"/"}, smConfigure, 0},
      {{"-"}, smConfigure, 0},
      {{""}, smConfigure, 0},
      {{"/a", "1234"}, smChangePassword, 1234},
      {{"/a:1234"}, smChangePassword, 1234},
      {{"/p", "abc"}, smPreview, 0},
      // The handle text: the platform's integer conversion, bit for bit.
      {{"/s", "$1F"}, smSaver, 0x1F},
      {{"/s", "0x7FFFFFFF"}, smSaver, 0x7FFFFFFF},
      {{"/s", "-1"}, smSaver, 0xFFFFFFFF},
      {{"/s", "  42"}, smSaver, 42},
      {{"/s", "2147483648"}, smSaver, 0},  // beyond 32 signed bits
      {{"/s", "12x"}, smSaver, 0},
      {{"/P:0X10"}, smPreview, 16},  // the letters are lowered before the ":" form
      {{"/s", "1234", "extra"}, smSaver, 1234},
      {{"/Screen"}, smSaver, 0},               // the first letter decides
      {{"/c:1234", "99"}, smConfigure, 1234},  // the ":" form wins over a second argument
  };
  for (const auto& c : cases) {
    String line;
    for (const auto& a : c.args) line += "[" + a + "] ";
    TSaverCommand command = ParseSaverArguments(c.args);
    EXPECT_EQ(command.Mode, c.mode) << line;
    EXPECT_EQ(command.Parent, c.parent) << line;
  }
}

TEST(CommandLineTest, TheModeIsOneByteInItsOrder) {
  static_assert(sizeof(TSaverMode) == 1);
  EXPECT_EQ(static_cast<int>(smChangePassword), 0);
  EXPECT_EQ(static_cast<int>(smPreview), 1);
  EXPECT_EQ(static_cast<int>(smConfigure), 2);
  EXPECT_EQ(static_cast<int>(smSaver), 3);
}

// ParseCommandLine reads the process's arguments, sets both globals, and
// hands change-password mode to the password routine (replaced here).
TEST(CommandLineTest, ParseCommandLineSetsGlobalsAndChangesPassword) {
  int changes = 0;
  SetChangePasswordRoutineForTesting([&] { ++changes; });
  struct {
    std::vector<const char*> argv;
    TSaverMode mode;
    HWND parent;
    int changes;
  } cases[] = {
      {{"quorlune", "/p", "77"}, smPreview, 77, 0},
      {{"quorlune"}, smConfigure, 0, 0},
      {{"quorlune", "/a", "5"}, smChangePassword, 5, 1},
      {{"quorlune", "/s"}, smSaver, 0, 1},
  };
  for (auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    SaverMode = smSaver;
    ParentWindow = 999;
    ParseCommandLine();
    EXPECT_EQ(SaverMode, c.mode);
    EXPECT_EQ(ParentWindow, c.parent);
    EXPECT_EQ(changes, c.changes);
  }
  SetChangePasswordRoutineForTesting(nullptr);
}

}  // namespace
}  // namespace qv
