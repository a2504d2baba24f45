// The ticks per second the real program sustains at Speed 1000 on a
// 1920x1080 virtual screen, and the processor time it and the X server use.
// The photo is a wide picture whose every column can be read back from one
// pixel, so the pan position on the screen counts the ticks.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qv::test::TestPicture;

constexpr int W = 1920, H = 1080;
constexpr auto kSpan = 5s;

// User plus system time of a process, in seconds; -1 when it is gone.
double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The Xvfb this process started (the harness's server is our child).
pid_t ServerPid() {
  DIR* proc = opendir("/proc");
  pid_t found = 0;
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && text.substr(open + 1, close - open - 1) == "Xvfb") found = pid;
  }
  if (proc) closedir(proc);
  return found;
}

int Run(bool shm) {
  qv::test::XServer server(W, H, shm);
  qv::test::XDisplay display(server.DisplayName());
  qv::test::ShowHome home;
  const TestPicture picture{W + 12000, H, 1, TestPicture::Pattern::Wide};
  const std::string path = home.Root() + "/wide.bmp";
  picture.WriteBmp(path);
  home.WriteSettings({{"Speed", "1000"},
                      {"StretchMode", "0"},
                      {"ShowQuindleInfo", "False"},
                      {"UpdateFrequency", "0"},
                      {"DisplayInSequence", "True"}});
  home.WriteFileList({path});
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  qv::test::Process show(QV_BUILD_DIR "/bin/quorlune", {"/s"}, env);

  auto position = [&]() -> int {
    const auto pixel = display.Capture(0, H / 2, 1, 1).Pixel(0, 0);
    return pixel[2] == 90 ? pixel[0] + 256 * pixel[1] : -1;
  };
  if (!qv::test::WaitUntil([&] { return position() >= 0; }, 60s)) {
    std::printf("the show never showed its picture\n%s", show.Output().c_str());
    return 1;
  }
  std::this_thread::sleep_for(500ms);  // past the start
  const pid_t serverPid = ServerPid();
  const int p0 = position();
  const double cpu0 = ProcessorSeconds(show.Pid()), server0 = ProcessorSeconds(serverPid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(kSpan);
  const int p1 = position();
  const double cpu1 = ProcessorSeconds(show.Pid()), server1 = ProcessorSeconds(serverPid);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf(
      "%dx%d %-6s %7.1f ticks per second   program %5.1f%% of a core   X server %5.1f%% of a "
      "core\n",
      W, H, shm ? "XShm" : "plain", (p1 - p0) / seconds, 100 * (cpu1 - cpu0) / seconds,
      100 * (server1 - server0) / seconds);
  return 0;
}

}  // namespace

int main() {
  std::ifstream load("/proc/loadavg");
  std::string average;
  std::getline(load, average);
  std::printf("load average at start: %s\n", average.c_str());
  return Run(true) | Run(false);
}
