// The processor time a process has used so far, from /proc.
#pragma once
#include <unistd.h>

// User plus system time of a process, in seconds; -1 when it is gone.
double ProcessorSeconds(pid_t pid);
