// Holds a named mutex until it is ended from outside, for the tests that
// need the mutex held by another process. Prints "held" once it holds it.
#include <cstdio>

#include "platform/core/NamedMutex.h"
#include "platform/core/System.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const qv::HANDLE mutex = qv::CreateNamedMutex(argv[1]);
  if (!mutex) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) qv::Sleep(1000);
}
