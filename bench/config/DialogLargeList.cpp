// "quorlune /c" with 100,000 photos in its list beside the same dialog with
// 10: time from the start to the dialog on the screen, time from OK to the
// saved list, and the program's peak memory. Goals: under 0.5 s to the
// dialog and under 100 MB with 100,000 entries.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/Poll.h"
#include "support/Process.h"
#include "support/TempEnv.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using qv::test::Process;

const std::string kProgram = QV_BUILD_DIR "/bin/quorlune";
const std::string kTitle = "Configure Quindle Tickwell Screen Saver";

// Peak resident memory of a process in MB (VmHWM); -1 when it is gone.
double PeakMegabytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

struct Run {
  double toDialog = -1, toSaved = -1, peakMb = -1;
};

Run Measure(int entries) {
  qv::test::TempEnv env;
  qv::test::XServer server(1024, 768);
  qv::test::XDisplay display(server.DisplayName());
  fs::create_directories(env.ConfigHome() + "/quindle");
  const std::string folder = env.DataHome() + "/Quindle/Vorlune Screen Saver";
  fs::create_directories(folder);
  qv::test::WriteFileBytes(
      env.ConfigHome() + "/quindle/user.reg",
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n"
      "\"DisplayInSequence\"=\"True\"\r\n\r\n");
  std::string list;
  for (int i = 0; i < entries; ++i)
    list += "/home/ann/Pictures/Panoramas/" + std::to_string(i / 1000) + "/Panorama " +
            std::to_string(i) + ".jpg\r\n";
  const std::string listFile = folder + "/FileList.txt";
  qv::test::WriteFileBytes(listFile, list);
  const auto listTime = fs::last_write_time(listFile);

  std::map<std::string, std::optional<std::string>> vars{{"DISPLAY", server.DisplayName()}};
  // Its own network namespace where allowed: another instance of this user
  // on the machine would end it at once.
  Process probe("/usr/bin/unshare", {"-rn", "true"}, {});
  bool isolate = probe.WaitForExit(10s) == 0;
  Run run;
  const auto start = Clock::now();
  Process dialog(
      isolate ? "/usr/bin/unshare" : kProgram,
      isolate ? std::vector<std::string>{"-rn", kProgram, "/c"} : std::vector<std::string>{"/c"},
      vars);
  auto window = display.WaitForWindow({.Title = kTitle}, 60s);
  if (!window) return run;
  run.toDialog = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(300ms);
  display.Key("End");  // scrolls to the last entry
  run.peakMb = PeakMegabytes(dialog.Pid());
  const auto ok = Clock::now();
  display.Key("Return");
  if (dialog.WaitForExit(60s) != 0) return run;
  run.toSaved = std::chrono::duration<double>(Clock::now() - ok).count();
  if (fs::last_write_time(listFile) == listTime) run.toSaved = -1;  // not saved
  return run;
}

}  // namespace

int main() {
  const Run small = Measure(10);
  const Run large = Measure(100000);
  std::printf("%-16s %12s %12s %10s\n", "entries", "to dialog s", "OK to save s", "peak MB");
  std::printf("%-16s %12.3f %12.3f %10.1f\n", "10 (anchor)", small.toDialog, small.toSaved,
              small.peakMb);
  std::printf("%-16s %12.3f %12.3f %10.1f\n", "100,000", large.toDialog, large.toSaved,
              large.peakMb);
  if (small.toDialog > 0 && large.toDialog > 0)
    std::printf("ratio 100,000 / 10: to dialog %.2f, peak memory %.2f\n",
                large.toDialog / small.toDialog, large.peakMb / small.peakMb);
  bool dialogGoal = large.toDialog > 0 && large.toDialog < 0.5;
  bool memoryGoal = large.peakMb > 0 && large.peakMb < 100;
  bool saved = large.toSaved >= 0;
  std::printf("goal: dialog on the screen in under 0.5 s with 100,000 entries: %s\n",
              dialogGoal ? "met" : "NOT met");
  std::printf("goal: peak memory under 100 MB with 100,000 entries: %s\n",
              memoryGoal ? "met" : "NOT met");
  std::printf("OK saved the 100,000 entries: %s\n", saved ? "yes" : "NO");
  return dialogGoal && memoryGoal && saved ? 0 : 1;
}
