#include "platform/core/ShellApi.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace qv {

namespace {

bool IsAddress(const String& file) {
  // "scheme:" with a scheme of letters, digits, "+", "-", "." (an address);
  // anything else is taken for a path.
  size_t colon = file.find(':');
  if (colon == String::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = file[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

// A reaper for the opener, so it leaves no zombie behind; the opener itself
// is not waited for: the intermediate child starts it and exits at once.
pid_t SpawnDetached(const std::vector<String>& args) {
  std::vector<char*> argv;
  for (const String& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  pid_t middle = fork();
  if (middle < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (middle == 0) {
    close(pipeFds[0]);
    setsid();
    pid_t opener = -1;
    int rc = posix_spawnp(&opener, argv[0], nullptr, nullptr, argv.data(), environ);
    int ok = rc == 0 ? 1 : 0;
    (void)!write(pipeFds[1], &ok, sizeof ok);
    _exit(0);
  }
  close(pipeFds[1]);
  int ok = 0;
  ssize_t got;
  do got = read(pipeFds[0], &ok, sizeof ok);
  while (got < 0 && errno == EINTR);
  close(pipeFds[0]);
  int status;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return got == sizeof ok && ok ? middle : -1;
}

}  // namespace

std::intptr_t ShellExecute(HWND, const String& verb, const String& file, const String&,
                           const String&, int) {
  if (!verb.empty() && verb != "open") return SE_ERR_NOASSOC;
  if (file.empty()) return ERROR_FILE_NOT_FOUND;
  String target = file;
  if (!IsAddress(file)) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return ERROR_FILE_NOT_FOUND;
    // A relative name that begins with "-" would read as an option.
    if (target[0] == '-') target = "./" + target;
  }
  if (SpawnDetached({"xdg-open", target}) < 0) return ERROR_FILE_NOT_FOUND;
  return 42;
}

}  // namespace qv
