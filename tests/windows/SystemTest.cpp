// Clock, system folder, run-time loading and the program's folder on Win32.
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"
#include "WinTestSupport.h"

namespace qv {
namespace {

TEST(Win32System, ClocksAdvanceInTheirUnits) {
  const std::uint32_t tick0 = GetTickCount();
  const std::uint64_t counter0 = QueryPerformanceCounter();
  Sleep(60);
  // After a 60 ms sleep the tick count must have moved at least 40 ms, allowing for its coarse
  // steps; the upper bounds catch a clock in the wrong unit.
  const std::uint32_t ticks = GetTickCount() - tick0;
  const std::uint64_t nanoseconds = QueryPerformanceCounter() - counter0;
  EXPECT_GE(ticks, 40u);
  EXPECT_LT(ticks, 5000u);
  EXPECT_GE(nanoseconds, 50'000'000ull) << "the counter is in nanoseconds";
  EXPECT_LT(nanoseconds, 5'000'000'000ull);
  // Ticks may run ahead of the counter's milliseconds by at most 20: a counter reading of 61 ms
  // allows up to 81 ticks.
  EXPECT_LE(ticks, nanoseconds / 1'000'000 + 20) << "both clocks saw the same pause";
}

TEST(Win32System, SystemFolderIsTheSystemsAndItsLibrariesLoadByFullPathOnly) {
  char expected[MAX_PATH + 1];
  ASSERT_GT(GetSystemDirectoryA(expected, sizeof expected), 0u);
  const String folder = SystemFolder();
  // GetSystemDirectoryA gives the folder without a trailing backslash, while SystemFolder must end
  // with one; the comparison ignores case.
  EXPECT_TRUE(SameText(folder, String(expected) + "\\")) << folder;

  const HMODULE kernel = LoadLibrary(folder + "kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(GetProcAddress(kernel, "GetTickCount"), nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchEntryPoint"), nullptr);
  EXPECT_EQ(GetProcAddress(kernel, nullptr), nullptr);
  FreeLibrary(kernel);

  // Names the loader would search for in the program's and the current folder.
  for (const char* name : {"kernel32.dll", ".\\kernel32.dll", "system32\\kernel32.dll", ""}) {
    SCOPED_TRACE(name);
    // Bare names, relative paths and the empty name must all fail; only the full path under
    // SystemFolder loads.
    EXPECT_EQ(LoadLibrary(name), nullptr);
  }
  EXPECT_EQ(LoadLibrary(folder + "no-such-library.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "GetTickCount"), nullptr);
  FreeLibrary(nullptr);
}

TEST(Win32System, TestsPointTheSystemFolderElsewhere) {
  SetSystemFolderForTesting("C:\\elsewhere");
  EXPECT_EQ(SystemFolder(), "C:\\elsewhere\\");
  // An empty string clears the override, so the checks below see the environment variable.
  SetSystemFolderForTesting("");
  // The variable counts only in the build tree, where the tests run.
  ASSERT_TRUE(RunningFromBuildTree()) << ProgramFolder();
  _putenv_s("QV_SYSTEM_FOLDER", "C:\\from-env");
  EXPECT_EQ(SystemFolder(), "C:\\from-env\\");
  // Setting an empty value removes the variable, so SystemFolder must no longer give its folder.
  _putenv_s("QV_SYSTEM_FOLDER", "");
  EXPECT_NE(SystemFolder(), "C:\\from-env\\");
}

TEST(Win32System, ProgramFolderHoldsTheProgram) {
  const String folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), PathDelim);
  EXPECT_TRUE(SameText(folder, wintest::TestProgramFolder()));
  EXPECT_TRUE(FileExists(folder + "win_platform_tests.exe"));
}

TEST(Win32System, DebuggerFlagIsOff) { EXPECT_FALSE(DebuggerAttached()); }

}  // namespace
}  // namespace qv
