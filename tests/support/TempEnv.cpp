#include "support/TempEnv.h"

#include "support/TestFolders.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::test {

namespace {

// Folders a test made read-only are opened up first, so their entries can
// go too. Only folders: chmod follows a link, and a test's link may point
// anywhere, /proc/self/mem included.
int OpenFolder(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_D || type == FTW_DNR) ::chmod(path, 0700);
  return 0;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

TempEnv::TempEnv() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  FRoot = pattern;
  FOwner = ::getpid();
  MakeTestFolders(FRoot);
  // Tests that start a screen-saver host as another user (the hosts refuse
  // to run as root) give it a home below TMPDIR: the way there is open to
  // others, though no one else can list it.
  ::chmod(FRoot.c_str(), 0711);
  ::chmod(TmpDir().c_str(), 0711);
  for (const auto& [name, folder] : TestFolderEnvironment(FRoot)) SetVariable(name, folder);
}

std::map<std::string, std::optional<std::string>> TempEnv::Environment() const {
  std::map<std::string, std::optional<std::string>> env;
  for (const auto& [name, folder] : TestFolderEnvironment(FRoot)) env[name] = folder;
  return env;
}

TempEnv::~TempEnv() {
  for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  // A child forked by a test that ends through exit() must not take the
  // world away from its parent.
  if (::getpid() == FOwner) RemoveTree(FRoot);
}

void TempEnv::SetVariable(const std::string& name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name.c_str());
  FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  ::nftw(path.c_str(), OpenFolder, 16, FTW_PHYS);
  ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace qv::test
