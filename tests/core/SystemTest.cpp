/*
 * Tests the system layer. It checks command-line arguments, the tick and performance clocks, and
 * seeded random numbers. It checks debugger detection in a forked, traced child, and how the
 * system folder is chosen from the installed path, an environment variable and a test override. It
 * checks that libraries load only by absolute path, and that ProgramFolder resolves.
 * SystemFolderTest clears the override after each test, so later tests see the normal lookup.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "platform/core/System.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

TEST(CommandLine, ArgumentsAsSplit) {
  // The argument with a space stays one argument and the empty one is kept. ParamCount is argc - 1
  // = 3, and an index outside 0..3 gives "".
  char program[] = "quorlune", first[] = "/p", second[] = "1234 5", empty[] = "";
  char* argv[] = {program, first, second, empty, nullptr};
  SetCommandLine(4, argv);
  EXPECT_EQ(ParamCount(), 3);
  EXPECT_EQ(ParamStr(0), "quorlune");
  EXPECT_EQ(ParamStr(1), "/p");
  EXPECT_EQ(ParamStr(2), "1234 5");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(4), "");
  EXPECT_EQ(ParamStr(-1), "");
  // With argc 1 only the program name is left, so ParamCount is 0.
  SetCommandLine(1, argv);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(ParamStr(1), "");
}

TEST(Clock, TickCountFollowsSleep) {
  const std::uint32_t start = GetTickCount();
  const std::uint64_t counterStart = QueryPerformanceCounter();
  Sleep(30);
  // The difference is cast to 32 bits, so a tick count that wraps between the reads still gives
  // the elapsed time.
  EXPECT_GE(static_cast<std::uint32_t>(GetTickCount() - start), 30u);
  // 30 ms is 30,000,000 ns, so the counter is expected to count in nanoseconds or finer.
  EXPECT_GE(QueryPerformanceCounter() - counterStart, 30'000'000u);
}

TEST(RandomNumbers, SeededRangeAndSpread) {
  RandSeed(12345);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random(1000));
  // The same seed must repeat the same 20 values.
  RandSeed(12345);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random(1000), first[static_cast<size_t>(i)]);

  std::set<std::int32_t> seen;
  // 2000 draws from Random(7) must stay within 0..6 and hit all seven values.
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t value = Random(7);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(Random(1), 0);
  // A limit of 1, 0 or below gives 0, and INT32_MAX stays in range.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  const std::int32_t big = Random(INT32_MAX);
  EXPECT_GE(big, 0);
  EXPECT_LT(big, INT32_MAX);
}

TEST(Debugger, NoTracerByDefault) { EXPECT_FALSE(DebuggerAttached()); }

TEST(Debugger, SeesATracer) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child asks to be traced by its parent, then stops so the parent's waitpid sees it
    // stopped. Exit code 3 means tracing was refused, and the test is skipped.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(3);
    raise(SIGSTOP);
    _exit(DebuggerAttached() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "tracing is not allowed here";
  ASSERT_TRUE(WIFSTOPPED(status));
  // Once continued, the child exits 0 only if DebuggerAttached saw its tracer.
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the traced child did not see its tracer";
}

class SystemFolderTest : public test::TempEnvTest {
 protected:
  void TearDown() override { SetSystemFolderForTesting(""); }
};

TEST_F(SystemFolderTest, FixedUnlessTestsMoveIt) {
  // Without the variable, the installed folder is absolute and ends in "/quindle-vorlune/system/".
  Env.SetVariable("QV_SYSTEM_FOLDER", std::nullopt);
  const String installed = SystemFolder();
  EXPECT_EQ(installed.front(), '/');
  const String tail = "/quindle-vorlune/system/";
  ASSERT_GE(installed.size(), tail.size());
  EXPECT_EQ(installed.substr(installed.size() - tail.size()), tail);

  // The variable wins and gets a trailing slash. The test override wins over the variable, and an
  // empty override hands control back.
  Env.SetVariable("QV_SYSTEM_FOLDER", Env.Root() + "/system");
  EXPECT_EQ(SystemFolder(), Env.Root() + "/system/");
  SetSystemFolderForTesting(Env.Root() + "/other/");
  EXPECT_EQ(SystemFolder(), Env.Root() + "/other/");
  SetSystemFolderForTesting("");
  EXPECT_EQ(SystemFolder(), Env.Root() + "/system/");
}

TEST(Libraries, LoadedByFullPathOnly) {
  EXPECT_EQ(LoadLibrary("libm.so.6"), nullptr) << "a bare name is refused";
  {
    // A relative path would depend on the current folder.
    const String module = QV_TEST_MODULE;
    const auto slash = module.rfind('/');
    // Changing into the module's folder makes "./name" point at a real library, so only the path
    // rule can refuse it; the old folder is restored.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(module.substr(0, slash).c_str()), 0);
    EXPECT_EQ(LoadLibrary("." + module.substr(slash)), nullptr) << "so is a relative path";
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
  }
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(LoadLibrary("/no/such/library.so"), nullptr);

  // QV_TEST_MODULE is a full path to the tiny library whose QvTestModuleAnswer returns 42.
  HMODULE module = LoadLibrary(QV_TEST_MODULE);
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "QvTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
  // A null module gives no address, and FreeLibrary(nullptr) must return without failing.
  EXPECT_EQ(GetProcAddress(nullptr, "QvTestModuleAnswer"), nullptr);
  FreeLibrary(module);
  FreeLibrary(nullptr);
}

TEST(ProgramFolder, IsTheFolderOfThisProgram) {
  const String folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // realpath succeeds only if the test binary "core_tests" exists in the folder returned.
  char* real = realpath((folder + "core_tests").c_str(), nullptr);
  ASSERT_NE(real, nullptr) << folder;
  std::free(real);
}

}  // namespace
}  // namespace qv
