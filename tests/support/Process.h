// A child process for end-to-end tests: started with arguments and extra
// environment, its output kept in a file, polled for its end, killed.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

class Process {
 public:
  // Starts program (a path) with args (without the program name). env adds
  // to or overrides the test's own environment; a value of std::nullopt
  // removes the variable. stdout and stderr go to one file (Output()).
  // Throws std::runtime_error when the program cannot be started.
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::optional<std::string>>& env = {});
  // Kills the process with SIGKILL if it still runs, and reaps it.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return FPid; }
  // True while the process has not ended (reaps it when it has).
  bool Running();
  // Waits up to timeout (scaled by TimeoutScale()) for the end; the exit
  // status as ExitCode() gives it, or nullopt when it still runs.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  void Kill(int signal);

  // Exit code of a normal end; 128 + signal number when a signal ended it;
  // nullopt while it runs.
  std::optional<int> ExitCode() const { return FStatus; }
  bool EndedBySignal() const { return FSignalled; }
  // What the process wrote to stdout and stderr so far.
  std::string Output() const;

 private:
  bool Reap(bool wait);
  pid_t FPid = -1;
  std::optional<int> FStatus;
  bool FSignalled = false;
  std::string FOutputFile;
};

}  // namespace qv::test
