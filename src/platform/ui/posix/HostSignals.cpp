#include "platform/ui/HostSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/Forms.h"

namespace qv {

namespace {

// The handler may only do what is safe in a signal handler: it wakes the
// loop through a pipe, and arms the backstop.
int gWakePipe[2] = {-1, -1};

void OnBackstop(int) { _exit(0); }

void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(gWakePipe[1], &byte, 1);
  itimerval backstop{};
  backstop.it_value.tv_usec = 250000;
  setitimer(ITIMER_REAL, &backstop, nullptr);
}

void OnWake(int fd, void*) {
  char bytes[16];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
  if (Application) Application->Terminate();
}

}  // namespace

void EndOnTerminationSignals() {
  if (gWakePipe[0] < 0) {
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Fl::add_fd(gWakePipe[0], FL_READ, OnWake);
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnBackstop;
  sigaction(SIGALRM, &action, nullptr);
  action.sa_handler = OnTerminationSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace qv
