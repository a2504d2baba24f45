// Helpers for the tests of the Win32 platform layer: a scratch folder, other
// processes, and the output of the system's own reg tool.
#pragma once
#include <windows.h>
// The program's own functions of these names are called in the tests.
#undef LoadLibrary
#undef MessageBox
#undef ShellExecute

#include <string>

#include "support/TempEnv.h"

// HKEY_CURRENT_USER as the system's handle (the macro names HKEY, which
// means the program's own type inside its namespace).
inline ::HKEY UserRoot() { return HKEY_CURRENT_USER; }

namespace qv::wintest {

// A fresh folder below the system's temporary folder, removed at the end.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  // With a trailing backslash.
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// A program of the build started with one argument; ended by the destructor.
class TChildProcess {
 public:
  TChildProcess(const std::string& program, const std::string& argument);
  ~TChildProcess();
  // The first line the child prints (without its line break).
  std::string ReadLine();
  void Kill();

 private:
  PROCESS_INFORMATION FInfo{};
  ::HANDLE FOutput = nullptr;
};

// The folder of the running test program, with a trailing backslash.
std::string TestProgramFolder();

// What a program of the system (reg) prints, on either stream, and its exit
// code. The command line is the program's name and its arguments.
struct TCommandResult {
  int ExitCode = -1;
  std::string Output;
};
TCommandResult RunCommand(const std::string& commandLine);

// Shared with the Linux tests (support/FileBytes.cpp).
using qv::test::ReadFileBytes;
using qv::test::WriteFileBytes;

}  // namespace qv::wintest
