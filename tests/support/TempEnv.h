// A temporary world for one test: every folder variable of
// TestFolderEnvironment (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_DIRS, TMPDIR) points into a fresh folder while
// the object lives; the old values come back and the folder is removed
// afterwards. A test that starts a program passes the same folders on:
// Process(program, args, env.Environment()).
#pragma once
#include <gtest/gtest.h>

#include <map>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

class TempEnv {
 public:
  TempEnv();
  ~TempEnv();
  TempEnv(const TempEnv&) = delete;
  TempEnv& operator=(const TempEnv&) = delete;

  // The folders, without a trailing "/".
  const std::string& Root() const { return FRoot; }
  std::string Home() const { return FRoot + "/home"; }
  std::string ConfigHome() const { return FRoot + "/config"; }
  std::string DataHome() const { return FRoot + "/data"; }
  std::string TmpDir() const { return FRoot + "/tmp"; }
  // The system-wide folders (empty unless a test puts files there).
  std::string SystemConfigDirs() const { return FRoot + "/system-config"; }
  std::string SystemDataDirs() const { return FRoot + "/system-data"; }
  // The folder variables as a Process's environment.
  std::map<std::string, std::optional<std::string>> Environment() const;

  // Sets (or with nullopt unsets) an environment variable until the end of the test.
  void SetVariable(const std::string& name, const std::optional<std::string>& value);

 private:
  std::string FRoot;
  int FOwner = 0;  // the process that made the folder
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// A test fixture with a TempEnv named Env.
class TempEnvTest : public ::testing::Test {
 protected:
  TempEnv Env;
};

// For test programs made by qv_add_test, which run in a world of their own
// (support/TestWorld.cpp): a folder variable of TestFolderEnvironment as the
// program was started with it, before that world replaced it.
std::optional<std::string> OuterEnvironment(const std::string& name);

// Small file helpers for tests.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
void RemoveTree(const std::string& path);

}  // namespace qv::test
