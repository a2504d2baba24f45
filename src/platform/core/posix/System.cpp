#include "platform/core/System.h"
#include "platform/core/SystemClock.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/core/Files.h"
#include "platform/core/SystemFolders.h"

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

}  // namespace

std::uint32_t GetTickCount() {
  return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

std::int64_t TickCountMicroseconds() {
  return static_cast<std::int64_t>(MonotonicNanoseconds() / 1000ull);
}

std::int64_t SystemWallClockUs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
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

bool RunningFromBuildTree() {
#ifdef QV_BUILD_BIN_DIR
  char* buildBin = realpath(QV_BUILD_BIN_DIR, nullptr);
  if (!buildBin) return false;
  const bool same = ProgramFolder() == WithPathDelimiter(buildBin);
  std::free(buildBin);
  return same;
#else
  return false;
#endif
}

// Fixed at build time; the shared part lets tests point elsewhere.
String InstalledSystemFolder() { return QV_SYSTEM_FOLDER_DEFAULT; }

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
