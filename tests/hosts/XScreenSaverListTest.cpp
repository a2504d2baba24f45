// quorlune-add-to-xscreensaver: the saver joins the programs list of the
// user's ~/.xscreensaver once, under its display name, every other line of
// the file kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/Process.h"
#include "support/TempEnv.h"

namespace qv::test {
using namespace std::chrono_literals;
namespace {

constexpr const char* kCommand = QV_SOURCE_DIR "/resources/linux/quorlune-add-to-xscreensaver";
const std::string kEntry = "  \"Quindle Vorlune Screen Saver\"  quorlune --root";

// The system's list as the command copies it: the lines after
// "*programs:" in XScreenSaver's app-defaults, each going on to the next.
std::string SystemList() {
  std::ifstream in("/etc/X11/app-defaults/XScreenSaver");
  std::string line, list;
  bool inList = false;
  while (std::getline(in, line)) {
    if (!inList) {
      inList = line.rfind("*programs:", 0) == 0;
      continue;
    }
    const bool last = line.empty() || line.back() != '\\';
    list += line + (last ? "\\" : "") + "\n";
    if (last) break;
  }
  return list;
}

class XScreenSaverListTest : public TempEnvTest {
 protected:
  std::string FileName() const { return Env.Home() + "/.xscreensaver"; }
  // Runs the command as the user of the temporary home; its exit code.
  int Add() {
    Process command("/bin/sh", {kCommand}, {{"HOME", Env.Home()}});
    const std::optional<int> code = command.WaitForExit(20s);
    last = command.Output();
    return code.value_or(-1);
  }
  std::string last;
};

TEST_F(XScreenSaverListTest, AddsTheSaverOnceKeepingEveryOtherLine) {
  const std::string header = "programs:\t\t\t\t\t\t\t\t      \\\n";
  const struct {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::string after;
  } cases[] = {
      // The system's list, then the entry: every saver keeps its number.
      {"NoFile", std::nullopt, header + SystemList() + kEntry + " \\n\n"},
      {"NoList",
       "timeout: 0:10:00\nselected: 7\n",
       "timeout: 0:10:00\nselected: 7\n" + header + SystemList() + kEntry + " \\n\n"},
      // As xscreensaver-settings writes it: the entry goes last.
      {"ListOverLines",
       "lock: True\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n- GL:\t\tpipes --root\t\\n\n"
       "selected: 1\n",
       "lock: True\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n- GL:\t\tpipes --root\t\\n\\\n" +
           kEntry + " \\n\nselected: 1\n"},
      // A list on one line goes on onto the entry.
      {"ListOnOneLine",
       "programs: maze --root \\n\nlock: False\n",
       "programs: maze --root \\n\\\n" + kEntry + " \\n\nlock: False\n"},
      // Already named (by hand, by any path): nothing changes.
      {"AlreadyThere",
       "programs:\t\\\n\t\tmaze --root \\n\\\n\t\t/usr/bin/quorlune --root \\n\nmode: one\n",
       "programs:\t\\\n\t\tmaze --root \\n\\\n\t\t/usr/bin/quorlune --root \\n\nmode: one\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(FileName());
    if (c.before) WriteFileBytes(FileName(), *c.before);
    ASSERT_EQ(Add(), 0) << last;
    EXPECT_EQ(ReadFileBytes(FileName()), c.after);
    // Run again: the same file.
    ASSERT_EQ(Add(), 0) << last;
    EXPECT_EQ(ReadFileBytes(FileName()), c.after);
    EXPECT_NE(last.find("already"), std::string::npos) << last;
  }
}

TEST_F(XScreenSaverListTest, RefusesWhatItDoesNotKnow) {
  Process command("/bin/sh", {kCommand, "--all"}, {{"HOME", Env.Home()}});
  EXPECT_EQ(command.WaitForExit(20s), 2);
  Process homeless("/bin/sh", {kCommand}, {{"HOME", std::nullopt}});
  EXPECT_EQ(homeless.WaitForExit(20s), 1);
}

}  // namespace
}  // namespace qv::test
