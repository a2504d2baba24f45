// Shared set-up of the settings tests: a temporary home, the registry key of
// the settings store, and the photo list file.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "saver/Settings.h"
#include "support/TempEnv.h"

namespace qv::test {

class SettingsTest : public TempEnvTest {
 protected:
  // Creates the settings key (with no values) and returns it open.
  static void WriteValues(const std::vector<std::pair<std::string, std::string>>& values) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsRegistryKey, true));
    for (const auto& [name, text] : values) reg.WriteString(name, text);
  }
  static std::string ReadValue(const std::string& name) {
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKey(SettingsRegistryKey, false));
    return reg.ReadString(name);
  }
  std::string ListFileName() const {
    return Env.DataHome() + "/Quindle/Vorlune Screen Saver/FileList.txt";
  }
  void WriteListFile(const std::string& bytes) const {
    ASSERT_TRUE(ForceDirectories(Env.DataHome() + "/Quindle/Vorlune Screen Saver"));
    WriteFileBytes(ListFileName(), bytes);
  }
  static std::vector<std::string> Entries(const TSettings& settings) {
    return settings.FileList->Items();
  }
};

// The file names of a list, in sorted order (the folder scan keeps the file
// system's order, which the tests do not fix).
inline std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qv::test
