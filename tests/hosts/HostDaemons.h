// What the tests of the real screen-saver daemons share: the daemon and its
// helpers run as an unprivileged user when the test runs as root (the
// daemons refuse to run savers as root), in a home that user owns, and the
// copies of the program they start are found by their process.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/Process.h"

namespace qv::test {

// The user the daemons run as under root: nobody.
inline constexpr uid_t kDaemonUser = 65534;

// A file's bytes; empty when it cannot be read (a process's files vanish
// with it, even halfway through a read).
std::string ReadProcessFile(const std::string& path);

// A process that runs: there, and not a zombie.
bool Alive(pid_t pid);

// The running processes whose DISPLAY is displayName (with or without a
// screen number) and whose program is `program`: the first word of the
// command line, or the file it runs (a daemon may start it through PATH).
std::set<pid_t> ProgramsOn(const std::string& displayName, const std::string& program);

// Starts args as the daemons' user when the test runs as root, else as
// the test's own user, with env added to the test's environment.
std::unique_ptr<Process> StartAsDaemonUser(std::vector<std::string> args,
                                           const std::map<std::string, std::optional<std::string>>& env);

// Gives a folder and everything below it to the daemons' user (under root).
void GiveToDaemonUser(const std::string& folder);

}  // namespace qv::test
