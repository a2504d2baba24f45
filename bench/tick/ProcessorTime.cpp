/*
 * Parses /proc/PID/stat as ProcFigures' function of the same name does: fields counted from the
 * last ')', utime plus stime ticks over ticks per second; a gone process gives empty text and so
 * -1.
 */
#include "ProcessorTime.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
