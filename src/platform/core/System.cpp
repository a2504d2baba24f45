#include "platform/core/System.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/core/Files.h"

#ifndef QV_SYSTEM_FOLDER_DEFAULT
#define QV_SYSTEM_FOLDER_DEFAULT "/usr/lib/quindle-vorlune/system/"
#endif

namespace qv {

namespace {

std::uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull +
         static_cast<std::uint64_t>(now.tv_nsec);
}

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

String WithDelimiter(String folder) {
  if (!folder.empty() && folder.back() != PathDelim) folder += PathDelim;
  return folder;
}

}  // namespace

std::uint32_t GetTickCount() {
  return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

std::int64_t WallClockMs() {
  // Read once: the offset is fixed for the process's life.
  static const std::int64_t offset = [] {
    const char* text = std::getenv("QV_CLOCK_OFFSET_MS");
    if (!text || !*text || !RunningFromBuildTree()) return std::int64_t{0};
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    return errno == 0 && end && *end == '\0' ? static_cast<std::int64_t>(value) : std::int64_t{0};
  }();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + offset;
}

std::uint64_t QueryPerformanceCounter() { return MonotonicNanoseconds(); }

void Sleep(std::uint32_t milliseconds) {
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// A debugger on Linux attaches as the process's tracer.
bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  String line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) {
      const auto pid = std::strtol(line.c_str() + 10, nullptr, 10);
      return pid != 0;
    }
  }
  return false;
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

bool RunningFromBuildTree() {
#ifdef QV_BUILD_BIN_DIR
  char* buildBin = realpath(QV_BUILD_BIN_DIR, nullptr);
  if (!buildBin) return false;
  const bool same = ProgramFolder() == WithDelimiter(buildBin);
  std::free(buildBin);
  return same;
#else
  return false;
#endif
}

// The installed system folder is fixed at build time. For tests, a folder set
// through SetSystemFolderForTesting wins, then the environment variable
// QV_SYSTEM_FOLDER, which lets end-to-end tests point a real process at a
// test folder. The variable counts only for a program in the build tree:
// an installed saver never lets whoever sets its environment replace the
// password libraries.
String SystemFolder() {
  {
    std::lock_guard<std::mutex> guard(systemFolderLock);
    if (!SystemFolderOverride().empty()) return WithDelimiter(SystemFolderOverride());
  }
  if (const char* fromEnvironment = std::getenv("QV_SYSTEM_FOLDER");
      fromEnvironment && *fromEnvironment && RunningFromBuildTree()) {
    return WithDelimiter(fromEnvironment);
  }
  return WithDelimiter(QV_SYSTEM_FOLDER_DEFAULT);
}

void SetSystemFolderForTesting(const String& folder) {
  std::lock_guard<std::mutex> guard(systemFolderLock);
  SystemFolderOverride() = folder;
}

// Only a full path is loaded: a bare name would make the dynamic loader
// search its own path list, which is not where the system libraries are, and
// a relative one would depend on the current folder.
HMODULE LoadLibrary(const String& fullPath) {
  if (fullPath.empty() || fullPath[0] != PathDelim) return nullptr;
  return dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}

String ProgramFolder() {
  String buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return String();
  buffer.resize(static_cast<size_t>(length));
  const auto slash = buffer.rfind('/');
  if (slash == String::npos) return String();
  return buffer.substr(0, slash + 1);
}

}  // namespace qv
