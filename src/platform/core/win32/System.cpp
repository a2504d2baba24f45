#include "platform/core/System.h"
#include "platform/core/SystemClock.h"

#include <cerrno>
#include <cstdlib>

#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SystemFolders.h"
#include "platform/core/win32/Win32Text.h"

namespace qv {

std::uint32_t GetTickCount() { return ::GetTickCount(); }

std::int64_t TickCountMicroseconds() {
  return static_cast<std::int64_t>(::GetTickCount64()) * 1000;
}

std::int64_t SystemWallClockUs() {
  // 100-ns intervals since 1601; the epoch is 11644473600 s later.
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10) - 11644473600000000LL;
}

// In nanoseconds, as on every system: the counter's own unit varies.
std::uint64_t QueryPerformanceCounter() {
  static const std::uint64_t frequency = [] {
    LARGE_INTEGER f{};
    return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0
               ? static_cast<std::uint64_t>(f.QuadPart)
               : std::uint64_t{1000};
  }();
  LARGE_INTEGER now{};
  if (!::QueryPerformanceCounter(&now)) return std::uint64_t{::GetTickCount64()} * 1000000ull;
  const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
  // Split so that ticks times a billion cannot overflow.
  return ticks / frequency * 1000000000ull + ticks % frequency * 1000000000ull / frequency;
}

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

bool DebuggerAttached() { return ::IsDebuggerPresent() != FALSE; }

// The build tree's bin folder was named at build time in the build
// machine's terms; a cross build names it as a Unix path, which Wine shows
// on drive Z:.
bool RunningFromBuildTree() {
#ifdef QV_BUILD_BIN_DIR
  String buildBin = QV_BUILD_BIN_DIR;
  if (!buildBin.empty() && buildBin[0] == '/') buildBin = "Z:" + buildBin;
  for (char& c : buildBin)
    if (c == '/') c = PathDelim;
  return SameText(ProgramFolder(), WithPathDelimiter(buildBin));
#else
  return false;
#endif
}

String InstalledSystemFolder() {
  char buffer[MAX_PATH + 1];
  const UINT length = ::GetSystemDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return String();
  return String(buffer, length);
}

// Only a full path is loaded ("C:\..." or "\\server\..."): a bare name would
// make the loader search the program's folder and the current folder first,
// where anybody may have put a library of that name.
HMODULE LoadLibrary(const String& fullPath) {
  const bool drivePath = fullPath.size() > 2 && fullPath[1] == DriveDelim &&
                         (fullPath[2] == '\\' || fullPath[2] == '/');
  const bool uncPath = fullPath.size() > 2 && fullPath[0] == '\\' && fullPath[1] == '\\';
  if (!drivePath && !uncPath) return nullptr;
  // No "insert the disk" box for a path on a missing medium.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = reinterpret_cast<HMODULE>(::LoadLibraryA(fullPath.c_str()));
  ::SetErrorMode(oldMode);
  return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<::HMODULE>(module), name));
}

void FreeLibrary(HMODULE module) {
  if (module) ::FreeLibrary(static_cast<::HMODULE>(module));
}

String ProgramFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return String();
  const String path(buffer, length);
  const auto delimiter = path.find_last_of("\\/");
  if (delimiter == String::npos) return String();
  return path.substr(0, delimiter + 1);
}

}  // namespace qv
