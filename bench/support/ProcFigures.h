// What the benchmarks read about processes from /proc.
#pragma once
#include <unistd.h>

#include <string>

// The whole text of a file (empty when it cannot be read).
std::string ReadText(const std::string& path);

// User plus system time of a process, in seconds; -1 when it is gone.
double ProcessorSeconds(pid_t pid);

// A size line of /proc/PID/status (VmHWM, VmRSS...) in MiB; 0 when absent.
double StatusMiB(pid_t pid, const std::string& name);

// The Xvfb this process started (the test harness's server is our child);
// 0 when there is none.
pid_t ChildServerPid();
