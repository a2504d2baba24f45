// The one place that says which folders make a test's world. Every test,
// and every program a test starts, runs with all of these set below a
// folder of its own, so nothing of the machine it runs on reaches it: not
// the user's settings or photo list, and not the system-wide defaults an
// installed package leaves in /etc/xdg (XDG_CONFIG_DIRS and XDG_DATA_DIRS
// name empty folders of the test's own).
//
// Use:
// - in a test's own process: TempEnv (support/TempEnv.h), or the fixture
//   TempEnvTest, which sets them for one test and puts the old values back;
// - for a program a test starts: pass TestFolderEnvironment(root) (after
//   MakeTestFolders(root)) as the Process's environment, or take
//   ShowHome::Environment() of the end-to-end tests, which is the same.
// Header only and free of GoogleTest, so the fuzz targets use it too.
#pragma once
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// Variable name and folder below root, in the order they are set.
inline std::vector<std::pair<std::string, std::string>> TestFolderEnvironment(
    const std::string& root) {
  return {
      {"HOME", root + "/home"},
      {"XDG_CONFIG_HOME", root + "/config"},
      {"XDG_DATA_HOME", root + "/data"},
      {"XDG_CONFIG_DIRS", root + "/system-config"},
      {"XDG_DATA_DIRS", root + "/system-data"},
      {"TMPDIR", root + "/tmp"},
  };
}

// Creates root's folders of TestFolderEnvironment (root itself must exist).
inline void MakeTestFolders(const std::string& root) {
  for (const auto& [name, folder] : TestFolderEnvironment(root)) ::mkdir(folder.c_str(), 0700);
}

}  // namespace qv::test
