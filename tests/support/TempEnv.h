// A temporary home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// TMPDIR point into a fresh folder while the object lives; the old values
// come back and the folder is removed afterwards.
#pragma once
#include <gtest/gtest.h>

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

  // Sets (or with nullopt unsets) an environment variable until the end of the test.
  void SetVariable(const std::string& name, const std::optional<std::string>& value);

 private:
  std::string FRoot;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// A test fixture with a TempEnv named Env.
class TempEnvTest : public ::testing::Test {
 protected:
  TempEnv Env;
};

// Small file helpers for tests.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
void RemoveTree(const std::string& path);

}  // namespace qv::test
