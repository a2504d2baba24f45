/*
 * Starts a child through posix_spawn with the test's environment merged with overrides, stdout and
 * stderr in one temporary file, and stdin from /dev/null. Reap alone collects the end through
 * waitpid and records it in FStatus; once that is set, Running, WaitForExit, Kill and the
 * destructor treat the process as ended, so none of them signals or waits for a pid already
 * collected. The output file is removed when the object goes, or at once when the spawn fails.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/Poll.h"

extern char** environ;

namespace qv::test {

namespace {

std::string OutputFileName() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/qv-process-XXXXXX";
  // mkstemp creates the file, which reserves its name; the child later opens it again by name.
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create an output file: " + pattern);
  close(fd);
  return pattern;
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    auto equals = text.find('=');
    // Entries without an equals sign are dropped.
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : env) {
    // Overrides are applied after the copy, so they win; nullopt erases the name.
    if (value)
      merged[name] = *value;
    else
      merged.erase(name);
  }
  std::vector<std::string> envTexts;
  for (const auto& [name, value] : merged) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers point into envTexts, which must outlive the spawn call.
  for (auto& text : envTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  std::vector<std::string> argTexts{program};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : argTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  FOutputFile = OutputFileName();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, FOutputFile.c_str(),
                                   O_WRONLY | O_APPEND, 0600);
  // stderr becomes a duplicate of stdout, so both share one open file and append in the order they
  // write.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A bare name is looked up in PATH, as a shell would.
  auto spawn = program.find('/') == std::string::npos ? posix_spawnp : posix_spawn;
  // posix_spawn reports failure as its return value, not through errno.
  int error = spawn(&FPid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    unlink(FOutputFile.c_str());
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
  }
}

Process::~Process() {
  if (!FStatus && FPid > 0) {
    kill(FPid, SIGKILL);
    // Blocks until the killed child is collected.
    Reap(true);
  }
  unlink(FOutputFile.c_str());
}

bool Process::Reap(bool wait) {
  if (FStatus) return true;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(FPid, &status, wait ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  // 0 under WNOHANG means the child is still running; that and errors leave FStatus unset.
  if (result != FPid) return false;
  if (WIFEXITED(status)) {
    FStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // For example, SIGKILL, signal 9, gives 137.
    FStatus = 128 + WTERMSIG(status);
    FSignalled = true;
  } else {
    return false;
  }
  return true;
}

bool Process::Running() { return !Reap(false); }

std::optional<int> Process::WaitForExit(std::chrono::milliseconds timeout) {
  // WaitUntil's result is not needed here: FStatus itself says whether the end came.
  WaitUntil([this] { return Reap(false); }, timeout, 5ms);
  return FStatus;
}

void Process::Kill(int signal) {
  if (!FStatus) kill(FPid, signal);
}

std::string Process::Output() const {
  std::ifstream in(FOutputFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv::test
