// The temporary home of support/TempEnv.h on Windows: the folders are made
// below the system's temporary folder and the variables set with the C
// runtime's own environment, which the program and any library it loads
// read. (The Linux one is support/TempEnv.cpp.)
#include "support/TempEnv.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::test {

namespace {

void SetOrUnset(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable; the tests never set an empty one.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace

TempEnv::TempEnv() {
  char temp[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  if (length == 0 || length >= sizeof temp) throw std::runtime_error("no temporary folder");
  static int counter = 0;
  FRoot = std::string(temp) + "qv-test-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++counter);
  for (const auto& folder : {FRoot, Home(), ConfigHome(), DataHome(), TmpDir()}) {
    if (!CreateDirectoryA(folder.c_str(), nullptr))
      throw std::runtime_error("cannot create " + folder);
  }
  SetVariable("HOME", Home());
  SetVariable("XDG_CONFIG_HOME", ConfigHome());
  SetVariable("XDG_DATA_HOME", DataHome());
  SetVariable("TMPDIR", TmpDir());
}

TempEnv::~TempEnv() {
  for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) SetOrUnset(it->first, it->second);
  RemoveTree(FRoot);
}

void TempEnv::SetVariable(const std::string& name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name.c_str());
  FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  SetOrUnset(name, value);
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace qv::test
