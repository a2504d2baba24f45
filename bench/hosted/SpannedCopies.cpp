// What a desktop-wide show costs when a screen-saver host runs one copy of
// the program per monitor (each fitting the picture to the desktop's height
// and keeping only its own columns), beside one show (/s) over the same
// desktop, in one run: N = 1, 2 and 4 monitors of 1920 x 1080 side by side.
// Per way: the processor time of the programs and of the X server while the
// pan runs, the programs' processor time until the first frame (the
// preparation), and memory: the sum of the programs' peak resident size, of
// what they hold while the pan runs, and the X server's peak (the picture's
// pixmaps live there). Each way runs on a fresh Xvfb.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "HostWindows.h"
#include "ProcFigures.h"
#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qv::test::Process;
using qv::test::TestPicture;

constexpr int kMonitorWidth = 1920;
constexpr int kHeight = 1080;
constexpr auto kSpan = 5s;
constexpr int width(int n) { return n * kMonitorWidth; }

struct Figures {
  double program = 0;     // % of one core while the pan runs, all programs
  double server = 0;      // % of one core, the X server
  double preparation = 0; // processor seconds of all programs until the first frames
  double peak = 0;        // MiB, sum of the programs' peak resident size
  double held = 0;        // MiB, sum of what they hold while the pan runs
  double serverPeak = 0;  // MiB, the X server's peak resident size
  double frames = 0;      // distinct frames per second seen on the first monitor
  double Total() const { return program + server; }
};

// One way on its own Xvfb of n monitors: n hosted copies (one window over
// each monitor, as a host makes them) or one /s.
std::optional<Figures> Measure(int n, bool copies, qv::test::ShowHome& home) {
  const int width = n * kMonitorWidth;
  qv::test::XServer server(width, kHeight, true, {"-noreset"});
  qv::test::XDisplay display(server.DisplayName());
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  for (int k = 0; n > 1 && k < n; ++k) {
    Process xrandr("xrandr",
                   {"--setmonitor", "m" + std::to_string(k),
                    std::to_string(kMonitorWidth) + "/508x" + std::to_string(kHeight) + "/286+" +
                        std::to_string(k * kMonitorWidth) + "+0",
                    k == 0 ? "screen" : "none"},
                   env);
    if (xrandr.WaitForExit(20s) != 0) {
      std::printf("xrandr failed: %s\n", xrandr.Output().c_str());
      return std::nullopt;
    }
  }
  std::vector<std::unique_ptr<qv::test::HostWindow>> windows;
  std::vector<std::unique_ptr<Process>> programs;
  if (copies) {
    for (int k = 0; k < n; ++k) {
      windows.push_back(std::make_unique<qv::test::HostWindow>(
          server.DisplayName(), k * kMonitorWidth, 0, kMonitorWidth, kHeight, 0));
      windows.back()->Map();
      auto copyEnv = env;
      copyEnv["XSCREENSAVER_WINDOW"] = qv::test::HexId(windows.back()->Id());
      programs.push_back(std::make_unique<Process>(QV_BUILD_DIR "/bin/quorlune",
                                                   std::vector<std::string>{"--root"}, copyEnv));
    }
  } else {
    programs.push_back(std::make_unique<Process>(QV_BUILD_DIR "/bin/quorlune",
                                                 std::vector<std::string>{"/s"}, env));
  }
  // Shown: the middle of every monitor holds the picture (blue 90).
  const bool shown = qv::test::WaitUntil(
      [&] {
        for (int k = 0; k < n; ++k)
          if (display.Capture(k * kMonitorWidth + kMonitorWidth / 2, kHeight / 2, 1, 1)
                  .Pixel(0, 0)[2] != 90)
            return false;
        return true;
      },
      120s, 20ms);
  if (!shown) {
    for (const auto& p : programs)
      std::printf("the show never showed its picture (a program %s)\n%s",
                  p->Running() ? "still running" : "that ended", p->Output().c_str());
    return std::nullopt;
  }
  Figures f;
  for (const auto& p : programs) f.preparation += ProcessorSeconds(p->Pid());
  std::this_thread::sleep_for(1s);  // past the picture's upload
  const pid_t serverPid = ChildServerPid();
  double cpu0 = 0;
  for (const auto& p : programs) cpu0 += ProcessorSeconds(p->Pid());
  const double server0 = ProcessorSeconds(serverPid);
  const auto s0 = Clock::now();
  std::this_thread::sleep_for(kSpan);
  double cpu1 = 0;
  for (const auto& p : programs) {
    cpu1 += ProcessorSeconds(p->Pid());
    f.peak += StatusMiB(p->Pid(), "VmHWM");
    f.held += StatusMiB(p->Pid(), "VmRSS");
  }
  const double server1 = ProcessorSeconds(serverPid);
  const double seconds = std::chrono::duration<double>(Clock::now() - s0).count();
  f.program = 100 * (cpu1 - cpu0) / seconds;
  f.server = 100 * (server1 - server0) / seconds;
  f.serverPeak = StatusMiB(serverPid, "VmHWM");
  // Frames: the first monitor's middle pixel read as fast as it goes, every
  // change counted (the X server's work depends on how many frames it
  // copies, so the ways are compared at the rates they reach).
  int changes = 0;
  std::uint32_t last = 0;
  const auto f0 = Clock::now();
  while (Clock::now() - f0 < 2s) {
    const auto pixel = display.Capture(kMonitorWidth / 2, kHeight / 2, 1, 1).Pixel(0, 0);
    const std::uint32_t value = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
    if (value != last) ++changes;
    last = value;
  }
  f.frames = changes / std::chrono::duration<double>(Clock::now() - f0).count();
  for (const auto& p : programs) {
    kill(p->Pid(), SIGTERM);
    p->WaitForExit(5s);
  }
  return f;
}

const char* Met(bool met) { return met ? "met" : "NOT met"; }

void Print(const char* way, const Figures& f) {
  std::printf(
      "    %-16s program %6.1f%% + X server %5.1f%% = %6.1f%% of a core; %5.1f frames/s; "
      "preparation %5.2f s; programs' peak %7.1f MiB, held %7.1f MiB; X server peak %7.1f MiB\n",
      way, f.program, f.server, f.Total(), f.frames, f.preparation, f.peak, f.held, f.serverPeak);
}

}  // namespace

int main() {
  std::printf("load average at start: %s", ReadText("/proc/loadavg").c_str());
  qv::test::ShowHome home;
  // A panorama twice the desktop's height: every way decodes it and fits
  // it to 1080 rows (fast resampling), 8000 columns wide, so the pan runs
  // on every desktop here.
  const TestPicture picture{16000, 2 * kHeight, 1, TestPicture::Pattern::Wide};
  const std::string path = home.Root() + "/wide.bmp";
  picture.WriteBmp(path);
  home.WriteSettings({{"Speed", "1000"},
                      {"StretchMode", "1"},
                      {"ShowQuindleInfo", "False"},
                      {"UpdateFrequency", "0"},
                      {"DisplayInSequence", "True"}});
  home.WriteFileList({path});
  std::printf("a %d x %d picture, fitted to %d rows; Speed 1000 (a pixel per ms)\n", picture.Width,
              picture.Height, kHeight);
  bool allMet = true;
  for (const int n : {1, 2, 4}) {
    std::printf("%d monitor%s of %d x %d\n", n, n > 1 ? "s" : "", kMonitorWidth, kHeight);
    const auto copies = Measure(n, true, home);
    const auto single = Measure(n, false, home);
    if (!copies || !single) return 1;
    const std::string label = std::to_string(n) + (n > 1 ? " copies" : " copy");
    Print(label.c_str(), *copies);
    Print("one /s", *single);
    std::printf(
        "    ratio copies / one /s: processor %.2f, preparation %.2f, programs' peak %.2f, "
        "held %.2f, X server peak %.2f\n",
        copies->Total() / single->Total(), copies->preparation / single->preparation,
        copies->peak / single->peak, copies->held / single->held,
        copies->serverPeak / single->serverPeak);
    // Goals. The frames' pixels are the desktop's however many copies
    // share them, so the X server's work stays about one show's. A copy
    // holds, beside what any process of the program holds (one /s's
    // resident size less its picture), its own columns of the picture:
    // the pan's travel over the desktop plus its monitor's width. Each copy
    // decodes the whole photo, so its peak is about one /s's peak.
    const double fullMiB = 8000.0 * kHeight * 3 / (1 << 20);
    const double travel = std::max(0, 8000 - width(n));
    const double ownMiB = n == 1 ? fullMiB : (travel + kMonitorWidth) * kHeight * 3 / (1 << 20);
    const double heldLimit = n * (single->held - fullMiB + ownMiB + 8);
    const bool serverMet = copies->server <= 1.5 * single->server + 2;
    const bool heldMet = copies->held <= heldLimit;
    const bool peakMet = copies->peak / n <= 1.1 * single->peak;
    std::printf("    goal: copies' X server work at most 1.5 x one /s's (+2 points): %.1f%%, %s\n",
                copies->server, Met(serverMet));
    std::printf(
        "    goal: copies hold at most their own columns (%.1f MiB each) plus one /s's base, "
        "+8 MiB each: %.1f <= %.1f MiB, %s\n",
        ownMiB, copies->held, heldLimit, Met(heldMet));
    std::printf("    goal: a copy's peak at most 1.1 x one /s's: %.1f MiB, %s\n", copies->peak / n,
                Met(peakMet));
    const bool cpuMet = serverMet && peakMet;
    allMet = allMet && cpuMet && heldMet;
  }
  std::printf("%s\n", allMet ? "every goal met" : "goals NOT met");
  return 0;
}
