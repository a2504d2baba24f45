// Shared set-up of the password tests: a temporary home whose registry the
// tests fill, and the folders of stand-in system libraries the test tree
// builds (yes/, no/, noentry/, empty/ below QV_TEST_SYSTEM_DIR).
#pragma once
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/System.h"
#include "support/TempEnv.h"

namespace qv::test {

inline std::string TestSystemFolder(const std::string& situation) {
  return std::string(QV_TEST_SYSTEM_DIR) + situation + "/";
}

class PasswordTest : public TempEnvTest {
 protected:
  void SetUp() override {
    VerifyLog = Env.TmpDir() + "/verify.log";
    ChangeLog = Env.TmpDir() + "/change.log";
    LoadLog = Env.TmpDir() + "/load.log";
    Env.SetVariable("QV_TEST_VERIFY_LOG", VerifyLog);
    Env.SetVariable("QV_TEST_CHANGE_LOG", ChangeLog);
    Env.SetVariable("QV_TEST_LOAD_LOG", LoadLog);
  }
  void TearDown() override { SetSystemFolderForTesting(String()); }

  void UseSystemFolder(const std::string& situation) {
    SetSystemFolderForTesting(TestSystemFolder(situation));
  }
  // What a stand-in library recorded; nullopt when it was never called.
  static std::optional<std::string> Log(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string VerifyLog;
  std::string ChangeLog;
  std::string LoadLog;  // "loaded" and "released" lines of any stand-in library
};

}  // namespace qv::test
