/*
 * Win32 helpers for the tests: a uniquely named scratch folder under the temporary folder, removed
 * with its contents on destruction; a child process whose standard output is read line by line
 * through a pipe; the running test program's folder; and RunCommand, which runs a command line to
 * its end and returns its combined output and exit code.
 */
#include "WinTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::wintest {

namespace {

// Expects folder to end with a backslash; clears each entry's attributes so read-only files can be
// deleted, recurses into subfolders and removes the folder itself last, ignoring every failure.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  ::HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + "\\");
      } else {
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

TScratchFolder::TScratchFolder() {
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  static int counter = 0;
  // The process id keeps separate test programs apart and the counter keeps folders of one process
  // apart, e.g. qv-wintest-412-2 with a trailing backslash.
  FPath = std::string(temp) + "qv-wintest-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++counter) + "\\";
  if (!CreateDirectoryA(FPath.c_str(), nullptr))
    throw std::runtime_error("cannot create " + FPath);
}

TScratchFolder::~TScratchFolder() { RemoveTree(FPath); }

TChildProcess::TChildProcess(const std::string& program, const std::string& argument) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  ::HANDLE writeEnd = nullptr;
  if (!CreatePipe(&FOutput, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe");
  // Only the write end is inherited; the read end stays with this process.
  SetHandleInformation(FOutput, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::string commandLine = "\"" + program + "\" \"" + argument + "\"";
  const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &FInfo);
  // The parent's copy of the write end is closed so that ReadFile sees the pipe end once the child
  // exits.
  CloseHandle(writeEnd);
  if (!started) throw std::runtime_error("cannot start " + program);
}

TChildProcess::~TChildProcess() {
  Kill();
  if (FOutput) CloseHandle(FOutput);
}

std::string TChildProcess::ReadLine() {
  std::string line;
  char c;
  DWORD got = 0;
  // One byte at a time, so nothing past the line break is taken from the pipe; carriage returns
  // are dropped, and a closed pipe ends the line early with what was read.
  while (ReadFile(FOutput, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
    if (c != '\r') line += c;
  }
  return line;
}

void TChildProcess::Kill() {
  if (!FInfo.hProcess) return;
  TerminateProcess(FInfo.hProcess, 9);
  WaitForSingleObject(FInfo.hProcess, 10000);
  CloseHandle(FInfo.hProcess);
  CloseHandle(FInfo.hThread);
  // Cleared handles make a second Kill, such as the destructor's after an explicit one, return at
  // once.
  FInfo = PROCESS_INFORMATION{};
}

std::string TestProgramFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  const std::string path(buffer, length);
  // Keeps the path up to and including its last backslash.
  return path.substr(0, path.find_last_of('\\') + 1);
}

TCommandResult RunCommand(const std::string& commandLine) {
  // Started directly rather than through the command interpreter: Wine's
  // cmd now and then failed to find reg.exe in a fresh prefix.
  TCommandResult result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  ::HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  // A null application name makes CreateProcessA take the program from the command line's first
  // token and search for it.
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
  // Taken before CloseHandle, which could change the last error.
  const DWORD startError = GetLastError();
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    result.Output = "cannot start '" + commandLine + "': error " + std::to_string(startError);
    return result;
  }
  char buffer[4096];
  DWORD got = 0;
  // Output is read to its end before the wait: a child filling the pipe would otherwise block
  // while this process waits for it to exit.
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
    result.Output.append(buffer, got);
  CloseHandle(readEnd);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  result.ExitCode = static_cast<int>(code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return result;
}

}  // namespace qv::wintest
