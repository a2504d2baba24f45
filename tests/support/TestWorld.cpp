// Linked into every test program (qv_add_test): before any test runs, the
// program's whole environment of folders (TestFolderEnvironment) points into
// a fresh folder of its own, removed at exit. A test that never thinks of
// folders thus still reads nothing of the machine's or the user's settings;
// TempEnv gives one test a world of its own on top of this one.
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/TempEnv.h"
#include "support/TestFolders.h"

namespace qv::test {

namespace {

std::map<std::string, std::optional<std::string>>& OuterValues() {
  static std::map<std::string, std::optional<std::string>> values;
  return values;
}

// Made during static initialisation, so it is in place before main; the
// values the program was started with are kept for the tests that check
// they are hidden.
const std::unique_ptr<TempEnv> world = [] {
  for (const auto& [name, folder] : TestFolderEnvironment("")) {
    const char* value = std::getenv(name.c_str());
    OuterValues()[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  // The program under test shows on the tests' own X servers: a Wayland
  // session the tests run in would otherwise take the show. Tests of the
  // Wayland show name their own compositor.
  for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QUORLUNE_DISPLAY"})
    ::unsetenv(name);
  return std::make_unique<TempEnv>();
}();

}  // namespace

std::optional<std::string> OuterEnvironment(const std::string& name) {
  const auto found = OuterValues().find(name);
  return found == OuterValues().end() ? std::nullopt : found->second;
}

}  // namespace qv::test
