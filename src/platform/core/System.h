// Process-level facilities: clock, debugger test, random numbers, the
// command line, system libraries loaded at run time.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Types.h"

namespace qv {

// Milliseconds since an arbitrary start, 32 bits, wrapping.
std::uint32_t GetTickCount();
// The same clock in microseconds, 64 bits: GetTickCount() is the low 32 bits
// of its milliseconds.
std::int64_t TickCountMicroseconds();
// The wall clock: milliseconds since 1970-01-01 UTC, as every process on the
// machine reads it alike. For tests only, a program in the build tree adds
// the milliseconds in the environment variable QV_CLOCK_OFFSET_MS, so that
// an end-to-end test can place a moment of its choice (a change of photo)
// near its start.
std::int64_t WallClockMs();
// The same in microseconds.
std::int64_t WallClockUs();
// The wall clock (microseconds) at a moment given on TickCountMicroseconds'
// clock: the two clocks are read close together, so that a pause between
// the two readings does not shift the result.
std::int64_t WallClockUsAtTick(std::int64_t tickUs);
// A high-resolution counter (nanoseconds), for seeding.
std::uint64_t QueryPerformanceCounter();
void Sleep(std::uint32_t milliseconds);

// True when a tracer (a debugger) is attached to this process.
bool DebuggerAttached();

// The pseudo-random generator: seeded once at start-up, drawn in [0, range).
void RandSeed(std::uint64_t seed);
std::int32_t Random(std::int32_t range);

// The command line as the platform split it (argv without the program name).
void SetCommandLine(int argc, char** argv);
int ParamCount();
// 1-based; 0 gives the program name as started; empty beyond ParamCount().
String ParamStr(int index);

// The folder of the system libraries, with a trailing delimiter: on Linux
// fixed at build time (<libdir>/quindle-vorlune/system/), on Windows the
// system folder. For tests
// only: SetSystemFolderForTesting points it elsewhere in this process, and
// the environment variable QV_SYSTEM_FOLDER does so for a whole process
// started by an end-to-end test; the first wins.
String SystemFolder();
void SetSystemFolderForTesting(const String& folder);

// A library loaded by its full (absolute) path and nothing else; 0 = failed.
using HMODULE = void*;
HMODULE LoadLibrary(const String& fullPath);
void* GetProcAddress(HMODULE module, const char* name);
void FreeLibrary(HMODULE module);

// The folder of the program file itself, with a trailing delimiter.
String ProgramFolder();
// True for a program started from the build tree's bin folder (where the
// tests run it); an installed copy is never there.
bool RunningFromBuildTree();

}  // namespace qv
