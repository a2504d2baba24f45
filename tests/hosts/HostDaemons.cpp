/*
 * Finds and starts the daemon tests' processes through /proc and setpriv. ProgramsOn scans /proc
 * for processes of a given program whose environment names the display, keeping only those Alive,
 * which reads the state field of each process's stat file. StartAsDaemonUser and GiveToDaemonUser
 * switch to kDaemonUser only when the test runs as root; otherwise the test's own user runs and
 * owns everything.
 */
#include "HostDaemons.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv::test {

namespace fs = std::filesystem;

std::string ReadProcessFile(const std::string& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return std::string();
  }
}

bool Alive(pid_t pid) {
  // The container's init may never reap an ended helper.
  const std::string stat = ReadProcessFile("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the command name in parentheses, so ") Z " marks a zombie; an empty read
  // means the process is gone.
  return !stat.empty() && stat.find(") Z ") == std::string::npos;
}

std::set<pid_t> ProgramsOn(const std::string& displayName, const std::string& program) {
  std::set<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Only the numeric entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = ReadProcessFile(entry.path() / "cmdline");
    std::error_code noLink;
    const fs::path runs = fs::read_symlink(entry.path() / "exe", noLink);
    // cmdline is NUL-separated, so the text up to the first NUL is the program as started.
    if (command.substr(0, command.find('\0')) != program && runs != fs::path(program)) continue;
    const std::string environment = ReadProcessFile(entry.path() / "environ");
    const std::string variable = "DISPLAY=" + displayName;
    // The NUL or dot after the name keeps ":1" from matching ":10"; the dot admits a screen
    // number, as in ":1.0".
    if (environment.find(variable + '\0') == std::string::npos &&
        environment.find(variable + '.') == std::string::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stoi(name));
    if (Alive(pid)) found.insert(pid);
  }
  return found;
}

std::unique_ptr<Process> StartAsDaemonUser(
    std::vector<std::string> args, const std::map<std::string, std::optional<std::string>>& env) {
  if (getuid() != 0) {
    const std::string program = args.front();
    args.erase(args.begin());
    return std::make_unique<Process>(program, args, env);
  }
  const std::string user = std::to_string(kDaemonUser);
  // setpriv's options come before the program, so it takes the new uid and gid and drops the
  // supplementary groups before running args.
  args.insert(args.begin(), {"--reuid=" + user, "--regid=" + user, "--clear-groups"});
  return std::make_unique<Process>("setpriv", args, env);
}

void GiveToDaemonUser(const std::string& folder) {
  if (getuid() != 0) return;
  // lchown changes links themselves rather than their targets, and the iterator does not follow
  // linked folders, so nothing outside the folder changes owner.
  lchown(folder.c_str(), kDaemonUser, kDaemonUser);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    lchown(entry.path().c_str(), kDaemonUser, kDaemonUser);
}

}  // namespace qv::test
