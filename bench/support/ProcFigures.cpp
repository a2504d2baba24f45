/*
 * Reads process figures straight from /proc: ReadText returns a file's whole text, and the other
 * functions parse the stat or status text it gives. They keep no state, so each call rereads the
 * file and its figure is as of that call.
 */
#include "ProcFigures.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double ProcessorSeconds(pid_t pid) {
  const std::string text = ReadText("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may itself hold spaces or ')', so fields are counted from the
  // last ')'; field 3 (the state) starts two characters after it.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // utime is field 14 and stime field 15, both in clock ticks; sysconf gives ticks per second.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double StatusMiB(pid_t pid, const std::string& name) {
  std::istringstream lines(ReadText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024;
  return 0;
}

pid_t ChildServerPid() {
  DIR* proc = opendir("/proc");
  pid_t found = 0;
  // Scans each /proc entry; names such as "self" give atoi 0 and are skipped. When several Xvfb
  // children exist, the last one read is returned.
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string text = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    // The parent pid is field 4, right after the state.
    rest >> state >> parent;
    if (parent == getpid() && text.substr(open + 1, close - open - 1) == "Xvfb") found = pid;
  }
  if (proc) closedir(proc);
  return found;
}
