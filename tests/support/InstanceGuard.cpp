/*
 * Finds the guard by searching the kernel's table of Unix sockets for its abstract name.
 */
#include "support/InstanceGuard.h"

#include <unistd.h>

#include <string>

#include "saver/SingleInstance.h"
#include "support/TempEnv.h"

namespace qv::test {

bool InstanceGuardHeld() {
  const std::string name =
      "@quindle-mutex/" + std::to_string(getuid()) + "/" + qv::kInstanceMutexName + "\n";
  // The trailing line break stops a longer socket name that starts with this one from matching.
  return ReadFileBytes("/proc/net/unix").find(name) != std::string::npos;
}

}  // namespace qv::test
