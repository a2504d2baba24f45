/*
 * Tests the named mutex of NamedMutex.h, both within this process and against a second process.
 * THolderProcess forks and execs the holder program at QV_MUTEX_HOLDER and reads the first line of
 * its output to learn whether it got the mutex. It then kills the holder with SIGKILL, to show
 * that the mutex disappears with its owner even without cleanup. Names carry this process's id.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/core/NamedMutex.h"

namespace qv {
namespace {

// A unique name per test run, so parallel runs never meet.
std::string UniqueName(const char* what) {
  return std::string("qv test ") + what + " " + std::to_string(getpid());
}

// The holder program running in its own process; killed when the test ends.
class THolderProcess {
 public:
  // If pipe fails, FPid stays -1 and FReport stays empty. Tests that assert "held" then fail
  // instead of hanging.
  explicit THolderProcess(const std::string& name) {
    int fds[2];
    if (pipe(fds) != 0) return;
    FPid = fork();
    // In the child, standard output goes into the pipe and both original ends are closed. If execl
    // fails, _exit(127) leaves at once, without running destructors copied from the parent.
    if (FPid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(QV_MUTEX_HOLDER, QV_MUTEX_HOLDER, name.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop its write end, or the read below would never see end-of-file if the
    // holder died before writing a newline.
    close(fds[1]);
    // The first line the holder writes says whether it got the mutex.
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') FReport += c;
    close(fds[0]);
  }
  ~THolderProcess() { Kill(); }

  const std::string& Report() const { return FReport; }

  // SIGKILL: the holder gets no chance to clean up.
  void Kill() {
    // Calling Kill again is harmless. waitpid reaps the child, so it has fully exited before the
    // test checks the mutex.
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
  }

 private:
  pid_t FPid = -1;
  std::string FReport;
};

TEST(NamedMutex, CreateExistsClose) {
  const std::string name = UniqueName("own");
  EXPECT_FALSE(NamedMutexExists(name));
  const HANDLE mutex = CreateNamedMutex(name);
  ASSERT_NE(mutex, 0);
  EXPECT_TRUE(NamedMutexExists(name));
  // The check is repeated because an existence test that acquired the mutex would fail the second
  // time.
  EXPECT_TRUE(NamedMutexExists(name)) << "the existence test must not take the mutex away";
  // A held name cannot be created again, even by its own process.
  EXPECT_EQ(CreateNamedMutex(name), 0) << "a held mutex cannot be created again";
  EXPECT_FALSE(NamedMutexExists(name + " other"));
  CloseNamedMutex(mutex);
  EXPECT_FALSE(NamedMutexExists(name));
  const HANDLE again = CreateNamedMutex(name);
  EXPECT_NE(again, 0);
  CloseNamedMutex(again);
}

TEST(NamedMutex, LongNamesStayDistinct) {
  // The names run past 200 characters and differ only in the last one. They must still count as
  // different mutexes.
  const std::string base = UniqueName(std::string(200, 'n').c_str());
  const HANDLE first = CreateNamedMutex(base + "a");
  ASSERT_NE(first, 0);
  EXPECT_TRUE(NamedMutexExists(base + "a"));
  EXPECT_FALSE(NamedMutexExists(base + "b"));
  CloseNamedMutex(first);
}

TEST(NamedMutex, HeldByAnotherProcessUntilKilled) {
  const std::string name = UniqueName("holder");
  THolderProcess holder(name);
  ASSERT_EQ(holder.Report(), "held");
  EXPECT_TRUE(NamedMutexExists(name));
  EXPECT_EQ(CreateNamedMutex(name), 0);

  // The holder never closes the mutex, yet it is gone as soon as the process dies.
  holder.Kill();
  EXPECT_FALSE(NamedMutexExists(name));
  const HANDLE mine = CreateNamedMutex(name);
  EXPECT_NE(mine, 0);
  CloseNamedMutex(mine);
}

TEST(NamedMutex, SecondHolderProcessIsRefused) {
  const std::string name = UniqueName("second");
  THolderProcess first(name);
  ASSERT_EQ(first.Report(), "held");
  // Both holders are killed by their destructors in reverse order, the second first.
  THolderProcess second(name);
  EXPECT_EQ(second.Report(), "failed");
}

}  // namespace
}  // namespace qv
