// What the real program sustains on a virtual screen of 1920x1080 and of
// 3840x2160: one-pixel steps per second, frames on the screen per second,
// and the processor time of the program and of the X server, for the show
// as it presents now (frames paced to the display, the picture in the
// server) beside today's way (QV_FRAME_EVERY_UPDATE=1: every tick a frame)
// in the same run, with the goals printed as met or not. The photo is a
// wide picture whose every column can be read back from one pixel, so the
// pan position on the screen counts the steps.
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "ProcFigures.h"
#include "ServerCopyFloor.h"
#include "ShowFixture.h"
#include "ShowOnScreen.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qv::test::TestPicture;

constexpr auto kSpan = 5s;
constexpr auto kFrameSpan = 2s;
constexpr auto kTimerSpan = 3s;
constexpr double kRefreshRate = 60;


// One show's figures over the measured span.
struct Figures {
  double steps = 0;    // one-pixel steps per second
  double frames = 0;   // distinct frames seen on the screen per second
  double samples = 0;  // screen reads per second while counting frames
  double program = 0;  // % of one core
  double server = 0;   // % of one core
  double Total() const { return program + server; }
};

// quorlune /s on the given server at a speed; everyTick: today's way of
// presenting (a frame per tick), else frames paced to the display.
std::optional<Figures> Measure(qv::test::XServer& server, qv::test::XDisplay& display,
                               qv::test::ShowHome& home, const std::string& picturePath, int H,
                               int speed, bool everyTick) {
  auto env = WidePictureShow(home, server, picturePath, speed);
  if (everyTick) env["QV_FRAME_EVERY_UPDATE"] = std::string("1");
  auto position = [&] { return WideColumnAt(display, 0, H / 2); };
  std::unique_ptr<qv::test::Process> running = StartShowUntilShown(display, H / 2, env);
  if (!running) return std::nullopt;
  qv::test::Process& show = *running;
  std::this_thread::sleep_for(1s);  // past the start and the picture's upload
  const pid_t serverPid = ChildServerPid();
  Figures f;

  // Steps and processor time, with the screen left alone meanwhile.
  const int p0 = position();
  const double cpu0 = ProcessorSeconds(show.Pid()), server0 = ProcessorSeconds(serverPid);
  auto t0 = Clock::now();
  std::this_thread::sleep_for(kSpan);
  const int p1 = position();
  const double cpu1 = ProcessorSeconds(show.Pid()), server1 = ProcessorSeconds(serverPid);
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // Speed 1000 runs one way for the whole span; slower speeds too.
  f.steps = std::abs(p1 - p0) / seconds;
  f.program = 100 * (cpu1 - cpu0) / seconds;
  f.server = 100 * (server1 - server0) / seconds;

  // Frames: the screen read as fast as it goes, every change of the
  // position counted (a lower bound where frames come faster than reads).
  int changes = 0, reads = 0, last = position();
  t0 = Clock::now();
  while (Clock::now() - t0 < kFrameSpan) {
    const int now = position();
    ++reads;
    if (now != last) ++changes;
    last = now;
  }
  seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  f.frames = changes / seconds;
  f.samples = reads / seconds;
  // Gone from the screen before the next show starts.
  running.reset();
  qv::test::WaitUntil([&] { return position() < 0; }, 10s);
  return f;
}

// The ceiling of any show on this machine at this moment: a bare 1 ms
// timer re-armed after each expiration, as the show's timer is (exact
// waits too), counted over the span.
double BareTimerRate() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  const int clock = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  if (clock < 0) return 0;
  itimerspec period{};
  period.it_value.tv_nsec = 1000000L;
  int expirations = 0;
  const auto t0 = Clock::now();
  while (Clock::now() - t0 < kTimerSpan) {
    timerfd_settime(clock, 0, &period, nullptr);
    std::uint64_t count = 0;
    if (read(clock, &count, sizeof count) == sizeof count) ++expirations;
  }
  close(clock);
  return expirations / std::chrono::duration<double>(Clock::now() - t0).count();
}

const char* Met(bool met) { return met ? "met" : "NOT met"; }

void PrintFigures(const char* way, const Figures& f) {
  std::printf(
      "    %-22s %7.1f steps/s %7.1f frames/s (%6.0f reads/s)   program %5.1f%% + X server "
      "%5.1f%% = %5.1f%% of a core\n",
      way, f.steps, f.frames, f.samples, f.program, f.server, f.Total());
}

struct Goal {
  int speed;
  double minSteps;    // 0 = none
  double maxPercent;  // program + X server, of one core
};

// One screen size: its own Xvfb, the paced show beside today's way in
// turn, at each speed.
int RunSize(int W, int H, const std::vector<Goal>& goals, bool& allMet) {
  qv::test::XServer server(W, H, true);
  qv::test::XDisplay display(server.DisplayName());
  qv::test::ShowHome home;
  const TestPicture picture{W + 12000, H, 1, TestPicture::Pattern::Wide};
  const std::string path = home.Root() + "/wide.bmp";
  picture.WriteBmp(path);
  for (const Goal& goal : goals) {
    std::printf("%dx%d, Speed %d (XShm server, a %d x %d picture)\n", W, H, goal.speed,
                picture.Width, H);
    const double floor = ServerCopyFloor(server.DisplayName(), W, H, W, ChildServerPid());
    const double wideFloor =
        ServerCopyFloor(server.DisplayName(), W, H, picture.Width, ChildServerPid());
    std::printf("    the X server's floor, one whole-screen copy per refresh from a bare "
                "client: %.1f%% of a core (%.1f%% from a %d pixels wide pixmap)\n",
                floor, wideFloor, picture.Width);
    double ceiling = 0;
    if (goal.speed == 1000) {
      ceiling = BareTimerRate();
      std::printf("    a bare 1 ms timer loop here and now: %.1f per second (the ceiling)\n",
                  ceiling);
    }
    const auto paced = Measure(server, display, home, path, H, goal.speed, false);
    const auto everyTick = Measure(server, display, home, path, H, goal.speed, true);
    if (!paced || !everyTick) return 1;
    PrintFigures("paced (now)", *paced);
    PrintFigures("every tick a frame", *everyTick);
    std::printf("    ratio paced / every tick: steps %.2f, frames %.2f, processor %.2f\n",
                paced->steps / everyTick->steps, paced->frames / everyTick->frames,
                paced->Total() / everyTick->Total());
    if (goal.minSteps > 0) {
      const bool met = paced->steps >= goal.minSteps;
      allMet = allMet && met;
      std::printf("    goal: at least %.0f steps/s: %.1f, %s (%.2f of the bare timer's rate)\n",
                  goal.minSteps, paced->steps, Met(met), ceiling > 0 ? paced->steps / ceiling : 0);
    }
    const bool cpuMet = paced->Total() <= goal.maxPercent;
    std::printf("    goal: program + X server at most %.0f%% of a core: %.1f%%, %s (the X server "
                "%.2f times the copy from a wide pixmap)\n",
                goal.maxPercent, paced->Total(), Met(cpuMet),
                wideFloor > 0 ? paced->server / wideFloor : 0);
    // The virtual framebuffer gives no timings: the show assumes 60 Hz.
    const bool framesMet = paced->frames <= kRefreshRate * 1.02;
    std::printf("    goal: frames/s at most the refresh rate (%.0f Hz): %.1f, %s\n", kRefreshRate,
                paced->frames, Met(framesMet));
    allMet = allMet && cpuMet && framesMet;
  }
  return 0;
}

}  // namespace

int main() {
  std::printf("load average at start: %s", ReadText("/proc/loadavg").c_str());
  bool allMet = true;
  int failed = RunSize(1920, 1080, {{1000, 900, 12}, {984, 0, 5}}, allMet);
  failed |= RunSize(3840, 2160, {{1000, 900, 25}}, allMet);
  std::printf("%s\n", failed   ? "a show failed to start"
                      : allMet ? "every goal met"
                               : "goals NOT met");
  return failed;
}
