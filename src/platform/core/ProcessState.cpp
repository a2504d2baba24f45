// The parts of the process facilities that are the same on every system:
// the pseudo-random generator, the command line, the wall clock's test
// offset, and the choice of the system folder (the installed one, or a test's).
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>

#include "platform/core/Files.h"
#include "platform/core/SystemFolders.h"
#include "platform/core/System.h"
#include "platform/core/SystemClock.h"
#include "platform/core/TestSwitches.h"

namespace qv {

namespace {

std::mutex generatorLock;
std::mt19937_64& Generator() {
  static std::mt19937_64 generator;
  return generator;
}

// The program name first, then the arguments.
std::vector<String>& Arguments() {
  static std::vector<String> arguments{String()};
  return arguments;
}

std::mutex systemFolderLock;
String& SystemFolderOverride() {
  static String folder;
  return folder;
}

}  // namespace

// Windows takes "/" as a folder delimiter too.
String WithPathDelimiter(String folder) {
  const bool delimited =
      !folder.empty() && (folder.back() == PathDelim || (DriveDelim && folder.back() == '/'));
  if (!folder.empty() && !delimited) folder += PathDelim;
  return folder;
}

void RandSeed(std::uint64_t seed) {
  std::lock_guard<std::mutex> guard(generatorLock);
  Generator().seed(seed);
}

std::int32_t Random(std::int32_t range) {
  if (range <= 0) return 0;
  std::uniform_int_distribution<std::int32_t> distribution(0, range - 1);
  std::lock_guard<std::mutex> guard(generatorLock);
  return distribution(Generator());
}

void SetCommandLine(int argc, char** argv) {
  auto& arguments = Arguments();
  arguments.assign(1, argc > 0 && argv[0] ? argv[0] : "");
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
}

int ParamCount() { return static_cast<int>(Arguments().size()) - 1; }

String ParamStr(int index) {
  if (index < 0 || index > ParamCount()) return String();
  return Arguments()[static_cast<size_t>(index)];
}

// The installed system folder belongs to the system. For tests, a folder set
// through SetSystemFolderForTesting wins, then the environment variable
// QV_SYSTEM_FOLDER, which lets end-to-end tests point a real process at a
// test folder. The variable is a test switch (TestSwitches.h): an installed
// saver has no code that reads it, so whoever sets its environment can never
// replace the password libraries.
String SystemFolder() {
  {
    std::lock_guard<std::mutex> guard(systemFolderLock);
    if (!SystemFolderOverride().empty()) return WithPathDelimiter(SystemFolderOverride());
  }
  if (const char* fromEnvironment = TestSwitch(TTestSwitch::SystemFolder)) {
    return WithPathDelimiter(fromEnvironment);
  }
  return WithPathDelimiter(InstalledSystemFolder());
}

void SetSystemFolderForTesting(const String& folder) {
  std::lock_guard<std::mutex> guard(systemFolderLock);
  SystemFolderOverride() = folder;
}

std::int64_t WallClockUs() {
  // Read once: the offset is fixed for the process's life.
  static const std::int64_t offset = [] {
    const char* text = TestSwitch(TTestSwitch::ClockOffsetMs);
    if (!text) return std::int64_t{0};
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    return errno == 0 && end && *end == '\0' ? static_cast<std::int64_t>(value) : std::int64_t{0};
  }();
  return SystemWallClockUs() + offset * 1000;
}

std::int64_t WallClockUsAtTick(std::int64_t tickUs) {
  // The pair read with the least time between its bracketing readings of
  // the tick clock, of a few tries.
  std::int64_t best = 0, bestSpan = -1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::int64_t before = TickCountMicroseconds();
    const std::int64_t wall = WallClockUs();
    const std::int64_t after = TickCountMicroseconds();
    if (bestSpan < 0 || after - before < bestSpan) {
      bestSpan = after - before;
      best = wall - (before + after) / 2;
    }
    if (bestSpan <= 20) break;
  }
  return tickUs + best;
}

std::int64_t WallClockMs() {
  // Floored, so that a clock set before its epoch still counts whole
  // milliseconds the same way.
  const std::int64_t us = WallClockUs();
  return us / 1000 - (us % 1000 < 0 ? 1 : 0);
}

}  // namespace qv
