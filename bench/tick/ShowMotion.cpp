// How smoothly the real program moves the photo on a virtual screen of
// 1920x1080, whose clock for presented frames runs at 60 Hz: at Speeds
// 1000, 990 and 984 (1000, 90.9 and 58.8 steps per second), the column at
// the screen's left edge is read as fast as the server answers, with the
// time of each read, and from the distinct frames seen come the frames per
// refresh, the advance from one frame to the next (an even motion advances
// alike every frame: the spread is at most one pixel), and the refreshes
// that brought no new frame while the photo moved. Then the processor time
// of the program and of the X server with the screen left alone, beside
// the server's own floor for a whole-screen copy per refresh. Each speed
// runs twice in the same run: frames timed by the display's clock (the
// Present extension, the program's way) and on the view's own pacing
// (QV_NO_PRESENT=1, the way before the display's clock, which a server
// without the extension still gets). Each goal is printed as met or not;
// nothing is asserted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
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

constexpr int W = 1920, H = 1080;
constexpr double kRefreshRate = 60;
constexpr double kPeriodMs = 1000 / kRefreshRate;
constexpr auto kPollSpan = 4s;
constexpr auto kProcessorSpan = 4s;
// Program + X server at Speed 1000, % of one core.
constexpr double kProcessorGoal = 7.8;

// A distinct frame: when it was first seen (ms from the first read) and the
// column at the screen's left edge.
struct Frame {
  double Ms = 0;
  int Column = 0;
};

// What one speed's run gives.
struct Motion {
  std::vector<Frame> Frames;
  double Reads = 0;     // screen reads per second
  double Program = 0;   // % of one core
  double Server = 0;    // % of one core
  bool Turned = false;  // the pan reached an end while measured
};

const char* Met(bool met) { return met ? "met" : "NOT met"; }

// quorlune /s showing the wide picture at a speed: its frames, then its
// processor time and the server's; nullopt when it never showed the photo.
std::optional<Motion> Run(qv::test::XServer& server, qv::test::XDisplay& display,
                          qv::test::ShowHome& home, const std::string& picturePath, int speed,
                          bool ownPacing) {
  auto env = WidePictureShow(home, server, picturePath, speed);
  if (ownPacing) env["QV_NO_PRESENT"] = std::string("1");
  // The column at the screen's left edge.
  auto column = [&] { return WideColumnAt(display, 0, H / 2); };
  std::unique_ptr<qv::test::Process> running = StartShowUntilShown(display, H / 2, env);
  if (!running) return std::nullopt;
  std::this_thread::sleep_for(500ms);  // past the start and the picture's upload
  Motion m;

  // Each read is timed at its middle: the server took the pixel somewhere
  // between the request and the reply.
  int reads = 0, last = -2, direction = 0;
  const auto t0 = Clock::now();
  for (auto before = t0; before - t0 < kPollSpan; ++reads) {
    const int now = column();
    const auto after = Clock::now();
    if (now >= 0 && now != last) {
      const double ms =
          std::chrono::duration<double, std::milli>(before - t0 + (after - before) / 2).count();
      if (last >= 0) {
        const int way = now > last ? 1 : -1;
        if (direction != 0 && way != direction) m.Turned = true;
        direction = way;
      }
      m.Frames.push_back({ms, now});
      last = now;
    }
    before = after;
  }
  m.Reads = reads / std::chrono::duration<double>(Clock::now() - t0).count();

  // Processor time with the screen left alone: reads cost the server too.
  const pid_t serverPid = ChildServerPid();
  const int p0 = column();
  const double program0 = ProcessorSeconds(running->Pid()), server0 = ProcessorSeconds(serverPid);
  const auto t1 = Clock::now();
  std::this_thread::sleep_for(kProcessorSpan);
  const double program1 = ProcessorSeconds(running->Pid()), server1 = ProcessorSeconds(serverPid);
  const double seconds = std::chrono::duration<double>(Clock::now() - t1).count();
  const int p1 = column();
  m.Program = 100 * (program1 - program0) / seconds;
  m.Server = 100 * (server1 - server0) / seconds;
  // Still moving the same way as while the frames were counted.
  if (direction != 0 && (p1 - p0) * direction <= 0) m.Turned = true;

  running.reset();
  qv::test::WaitUntil([&] { return column() < 0; }, 10s);
  return m;
}

// Prints one speed's figures and goals; false when a goal is not met.
bool Report(int speed, const char* way, const Motion& m) {
  const double stepMs = std::max(1, 1001 - speed);
  std::printf("Speed %d (a step every %.0f ms, %.1f steps per second), %s\n", speed, stepMs,
              1000 / stepMs, way);
  if (m.Frames.size() < 3) {
    std::printf("    fewer than three frames seen: the photo does not move\n");
    return false;
  }
  const double spanMs = m.Frames.back().Ms - m.Frames.front().Ms;
  const double framesPerSecond = 1000 * static_cast<double>(m.Frames.size() - 1) / spanMs;
  int least = 1 << 30, most = 0;
  long missed = 0;
  for (size_t k = 1; k < m.Frames.size(); ++k) {
    const int advance = std::abs(m.Frames[k].Column - m.Frames[k - 1].Column);
    least = std::min(least, advance);
    most = std::max(most, advance);
    const double gap = m.Frames[k].Ms - m.Frames[k - 1].Ms;
    if (gap > 1.5 * kPeriodMs) missed += std::lround(gap / kPeriodMs) - 1;
  }
  const double mean = std::abs(m.Frames.back().Column - m.Frames.front().Column) /
                      static_cast<double>(m.Frames.size() - 1);
  const double refreshes = spanMs / kPeriodMs;
  const double steps = spanMs / stepMs;
  // Fewer steps than refreshes: a refresh with no new step cannot bring a
  // new frame (where the span cuts a step, one more).
  const long unavoidable = std::max(0L, std::lround(std::ceil(refreshes - steps)));
  std::printf(
      "    %zu distinct frames in %.2f s (%.0f screen reads per second): %.1f frames "
      "per second, %.3f frames per refresh\n",
      m.Frames.size(), spanMs / 1000, m.Reads, framesPerSecond, framesPerSecond / kRefreshRate);
  std::printf("    pixels per frame: min %d, max %d, mean %.2f; %.1f steps per second shown\n",
              least, most, mean, mean * framesPerSecond);
  if (m.Turned) std::printf("    the pan reached an end while measured: figures mixed\n");
  const bool even = most - least <= 1;
  std::printf("    goal: spread of the advance per frame at most 1 pixel: %d, %s\n", most - least,
              Met(even));
  const bool smooth = missed <= unavoidable;
  std::printf(
      "    goal: refreshes without a new frame while the photo moves: %ld, of which %ld "
      "unavoidable (%.1f refreshes, %.1f steps), %s\n",
      missed, unavoidable, refreshes, steps, Met(smooth));
  std::printf("    program %.1f%% + X server %.1f%% = %.1f%% of a core\n", m.Program, m.Server,
              m.Program + m.Server);
  return even && smooth;
}

// The processor goals at Speed 1000: no more than the way before (the
// view's own pacing, measured in this run; a tenth more is measuring
// noise), and the figure the way before reached on a quiet machine.
bool ReportProcessor(const Motion& timed, const Motion& paced) {
  const double t = timed.Program + timed.Server, p = paced.Program + paced.Server;
  std::printf("Speed 1000, processor: timed by the display %.1f%%, own pacing %.1f%%, ratio %.2f\n",
              t, p, p > 0 ? t / p : 0);
  const bool noMore = t <= 1.1 * p;
  std::printf("    goal: no more than the own pacing: %s\n", Met(noMore));
  const bool light = t <= kProcessorGoal;
  std::printf("    goal: program + X server at most %.1f%% of a core: %s\n", kProcessorGoal,
              Met(light));
  return noMore && light;
}

}  // namespace

int main() {
  std::printf("load average at start: %s", ReadText("/proc/loadavg").c_str());

  qv::test::XServer server(W, H, true);
  qv::test::XDisplay display(server.DisplayName());
  qv::test::ShowHome home;
  // Moves for longer than the start and both spans at a step per ms.
  const TestPicture picture{W + 16000, H, 1, TestPicture::Pattern::Wide};
  const std::string path = home.Root() + "/wide.bmp";
  picture.WriteBmp(path);
  std::printf("%dx%d, a %d x %d picture unstretched\n", W, H, picture.Width, H);
  const double floor = ServerCopyFloor(server.DisplayName(), W, H, W, ChildServerPid());
  const double wideFloor =
      ServerCopyFloor(server.DisplayName(), W, H, picture.Width, ChildServerPid());
  std::printf(
      "the X server's floor, one whole-screen copy per refresh from a bare client: "
      "%.1f%% of a core (%.1f%% from a %d pixels wide pixmap)\n",
      floor, wideFloor, picture.Width);

  bool allMet = true;
  for (const int speed : {1000, 990, 984}) {
    const auto timed = Run(server, display, home, path, speed, false);
    const auto paced = Run(server, display, home, path, speed, true);
    if (!timed || !paced) return 1;
    allMet = Report(speed, "timed by the display", *timed) && allMet;
    // The way before is shown for comparison; its goals do not count.
    Report(speed, "own pacing (QV_NO_PRESENT=1)", *paced);
    if (speed == 1000) allMet = ReportProcessor(*timed, *paced) && allMet;
  }
  std::printf("%s\n", allMet ? "every goal met" : "goals NOT met");
  return 0;
}
