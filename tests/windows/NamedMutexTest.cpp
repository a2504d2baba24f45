// Single-instance detection on the system's named mutexes.
#include <gtest/gtest.h>

#include "platform/core/NamedMutex.h"
#include "WinTestSupport.h"

namespace qv {
namespace {

// Adding the process id keeps test runs in parallel processes from sharing a mutex name.
std::string UniqueName(const char* what) {
  return std::string("QuindleTest.") + what + "." + std::to_string(GetCurrentProcessId());
}

TEST(NamedMutex, ExistsWhileHeldAndNotAfter) {
  const std::string name = UniqueName("own");
  EXPECT_FALSE(NamedMutexExists(name));
  const HANDLE held = CreateNamedMutex(name);
  ASSERT_NE(held, 0);
  EXPECT_TRUE(NamedMutexExists(name));
  EXPECT_FALSE(NamedMutexExists(name + ".other"));
  // A second create returns 0 even from the process that already holds the mutex.
  EXPECT_EQ(CreateNamedMutex(name), 0) << "a held mutex cannot be had twice";
  EXPECT_TRUE(NamedMutexExists(name)) << "the refused attempt leaves the holder's mutex";
  CloseNamedMutex(held);
  EXPECT_FALSE(NamedMutexExists(name));
  const HANDLE again = CreateNamedMutex(name);
  EXPECT_NE(again, 0);
  CloseNamedMutex(again);
  // Closing the 0 handle must do nothing harmful.
  CloseNamedMutex(0);  // nothing to close
}

TEST(NamedMutex, HeldByAnotherProcessUntilItIsKilled) {
  const std::string name = UniqueName("child");
  wintest::TChildProcess holder(wintest::TestProgramFolder() + "qv_win_mutex_holder.exe", name);
  // The test waits for the child's "held" line, so the child has taken the mutex before the checks
  // run.
  ASSERT_EQ(holder.ReadLine(), "held");
  EXPECT_TRUE(NamedMutexExists(name));
  EXPECT_EQ(CreateNamedMutex(name), 0);
  holder.Kill();
  EXPECT_FALSE(NamedMutexExists(name)) << "the system frees a killed holder's mutex";
}

}  // namespace
}  // namespace qv
