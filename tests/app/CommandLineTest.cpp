// The command-line grammar of the run modes, and ParseCommandLine setting
// the process globals from the process's own arguments.
#include <gtest/gtest.h>

#include "app/ScreenSaverUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"
#include "saver/SettingsTable.h"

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

// The hosts' options are read first; a command line without them (and with
// no XSCREENSAVER_WINDOW) keeps the Windows meaning the table above gives.
TEST(CommandLineTest, HostOptionsComeBeforeTheWindowsSwitches) {
  using K = THostCommand;
  struct HostCase {
    std::vector<String> args;
    const char* screensaverWindow;  // XSCREENSAVER_WINDOW; nullptr = unset
    K::TKind kind;
    HWND window;
  } cases[] = {
      // XScreenSaver: the configured --root, its window upper-case hex.
      {{"--root"}, "0x2A0000B", K::hcHosted, 0x2A0000B},
      {{"--root"}, "0X2a0000b", K::hcHosted, 0x2A0000B},
      {{"--root"}, nullptr, K::hcHosted, 0},  // the root window
      {{"--root"}, "", K::hcHosted, 0},
      // XSecureLock: one dash, the window in decimal.
      {{"-root"}, "44040203", K::hcHosted, 44040203},
      // The settings preview: --window-id appended, --root kept, both set;
      // the id on the command line wins.
      {{"--root", "--window-id", "0x1E00005"}, "0x1E00005", K::hcHosted, 0x1E00005},
      {{"-window-id", "31457285"}, nullptr, K::hcHosted, 31457285},
      {{"--window-id", "0x1e00005", "--root"}, "0x99", K::hcHosted, 0x1E00005},
      // Standard options of any saver: accepted, ignored.
      {{"--root", "-fps", "-install", "-visual", "default", "-mono", "-pair"}, nullptr, K::hcHosted,
       0},
      {{"--fps", "--visual", "TrueColor", "--root"}, nullptr, K::hcHosted, 0},
      // Started with only standard options (or none) inside a host.
      {{}, "0x400001", K::hcHosted, 0x400001},
      {{"-fps"}, "0x400001", K::hcHosted, 0x400001},
      {{"-visual", "default"}, "77", K::hcHosted, 77},
      // Help, wherever it stands.
      {{"--help"}, nullptr, K::hcHelp, 0},
      {{"--root", "-help"}, "0x400001", K::hcHelp, 0},
      {{"-h"}, nullptr, K::hcHelp, 0},
      {{"--version"}, nullptr, K::hcVersion, 0},
      {{"-version"}, "0x400001", K::hcVersion, 0},
      // Ids that name nothing are refused with a message, not read as 0.
      {{"--window-id"}, nullptr, K::hcError, 0},
      {{"--window-id", "abc"}, nullptr, K::hcError, 0},
      {{"--window-id", "0"}, nullptr, K::hcError, 0},
      {{"--window-id", "-5"}, nullptr, K::hcError, 0},
      {{"--root"}, "window", K::hcError, 0},
      // Settings a host's dialog writes: out of range or missing is an error.
      {{"--root", "--speed", "0"}, nullptr, K::hcError, 0},
      {{"--root", "--speed", "1001"}, nullptr, K::hcError, 0},
      {{"--root", "--stretch", "3"}, nullptr, K::hcError, 0},
      {{"--root", "--minutes"}, nullptr, K::hcError, 0},
      {{"--root", "--minutes", "ten"}, nullptr, K::hcError, 0},
      // The Windows switches keep their meaning, with or without the variable.
      {{}, nullptr, K::hcNone, 0},
      {{"/s"}, nullptr, K::hcNone, 0},
      {{"/s"}, "0x400001", K::hcNone, 0},
      {{"-s"}, "0x400001", K::hcNone, 0},
      {{"/p", "1234"}, "0x400001", K::hcNone, 0},
      {{"/x", "77"}, nullptr, K::hcNone, 0},
      {{"/h"}, nullptr, K::hcNone, 0},  // any other letter: the dialog
      {{"-fps"}, nullptr, K::hcNone, 0},
      {{"root"}, nullptr, K::hcNone, 0},
  };
  for (const auto& c : cases) {
    String line;
    for (const auto& a : c.args) line += "[" + a + "] ";
    line += c.screensaverWindow ? String("XSCREENSAVER_WINDOW=") + c.screensaverWindow : "";
    const THostCommand command = ParseHostArguments(c.args, c.screensaverWindow);
    EXPECT_EQ(command.Kind, c.kind) << line;
    EXPECT_EQ(command.Window, c.window) << line;
    EXPECT_EQ(command.Error.empty(), c.kind != K::hcError) << line;
  }
  // Where the host's options are absent the Windows grammar still reads
  // "-fps" as it always did: "f" is no switch, so the dialog.
  EXPECT_EQ(ParseSaverArguments({"-fps"}).Mode, smConfigure);
}

// Only a window named by --window-id is a preview pane; XScreenSaver's own
// settings preview keeps --root beside it.
TEST(CommandLineTest, OnlyAWindowIdMakesAPreview) {
  const struct {
    std::vector<String> args;
    const char* screensaverWindow;
    bool preview;
  } cases[] = {
      {{"--root"}, "0x2A0000B", false},
      {{"-root"}, "44040203", false},
      {{}, "0x400001", false},
      {{"--root"}, nullptr, false},
      {{"--root", "--window-id", "0x1E00005"}, "0x1E00005", true},
      {{"-window-id", "31457285"}, nullptr, true},
  };
  for (const auto& c : cases) {
    const THostCommand command = ParseHostArguments(c.args, c.screensaverWindow);
    EXPECT_EQ(command.Kind, THostCommand::hcHosted) << c.args.size();
    EXPECT_EQ(command.Preview, c.preview) << (c.args.empty() ? String() : c.args[0]);
  }
}

TEST(CommandLineTest, HostSettingsReplaceOnlyWhatIsGiven) {
  const struct {
    std::vector<String> args;
    THostSettings settings;
  } cases[] = {
      {{"--root"}, {}},
      {{"--root", "--speed", "1", "--stretch", "0", "--minutes", "1440"}, {1, 0, 1440, -1, -1}},
      {{"--root", "--speed", "1000", "--stretch", "2", "--minutes", "0"}, {1000, 2, 0, -1, -1}},
      {{"-root", "-in-order", "-no-info"}, {-1, -1, -1, 1, 0}},
      {{"--random", "--info", "--window-id", "5", "--stretch", "1"}, {-1, 1, -1, 0, 1}},
  };
  for (const auto& c : cases) {
    String line;
    for (const auto& a : c.args) line += "[" + a + "] ";
    const THostCommand command = ParseHostArguments(c.args, nullptr);
    EXPECT_EQ(command.Kind, THostCommand::hcHosted) << line;
    EXPECT_EQ(command.Settings, c.settings) << line;
  }
  // Without a host's window they are no host's: the Windows grammar reads them.
  EXPECT_EQ(ParseHostArguments({"--speed", "5"}, nullptr).Kind, THostCommand::hcNone);
}

// Each number option takes exactly the range of the settings table, the
// one the dialog offers.
TEST(CommandLineTest, HostNumberOptionsTakeTheTablesRange) {
  for (const TSettingInfo* setting : SettingsTable) {
    if (setting->Type != TSettingType::stInteger) continue;
    const String option = String("--") + setting->HostOption;
    const struct {
      std::int32_t value;
      bool accepted;
    } cases[] = {{setting->Low - 1, false},
                 {setting->Low, true},
                 {setting->High, true},
                 {setting->High + 1, false}};
    for (const auto& c : cases) {
      const THostCommand command =
          ParseHostArguments({"--root", option, IntToStr(c.value)}, nullptr);
      EXPECT_EQ(command.Kind, c.accepted ? THostCommand::hcHosted : THostCommand::hcError)
          << option << " " << c.value;
      if (!c.accepted) {
        EXPECT_EQ(command.Error, option + " needs a number from " + IntToStr(setting->Low) +
                                     " to " + IntToStr(setting->High));
      }
    }
  }
}

TEST(CommandLineTest, ParseHostCommandLineSetsHostedShowGlobals) {
  std::vector<const char*> argv = {"quorlune", "-window-id", "0x51"};
  SetCommandLine(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
  SaverMode = smConfigure;
  ParentWindow = 0;
  HostedMode = false;
  EXPECT_EQ(ParseHostCommandLine().Kind, THostCommand::hcHosted);
  EXPECT_EQ(SaverMode, smSaver);
  EXPECT_EQ(ParentWindow, 0x51u);
  EXPECT_TRUE(HostedMode);
  HostedMode = false;
}

}  // namespace
}  // namespace qv
