// Holds the named mutex given as the first argument, reports "held" or
// "failed" on standard output, and waits until it is killed.
#include <unistd.h>

#include <cstdio>

#include "platform/core/NamedMutex.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const qv::HANDLE mutex = qv::CreateNamedMutex(argv[1]);
  std::puts(mutex ? "held" : "failed");
  std::fflush(stdout);
  if (!mutex) return 1;
  for (;;) pause();
}
