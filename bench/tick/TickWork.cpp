// One tick's work of the show at a given screen size, timed beside a plain
// memcpy of one 24-bit frame in the same run: the paced view (a step only
// notes the window; a frame per display refresh is one copy inside the
// server) and today's way, QV_FRAME_EVERY_UPDATE=1 (every tick copies the
// window out of the prepared picture and sends it to the X server).
//
//   bench_tick_work              runs every size and way
//   bench_tick_work W H WAY      one size, WAY paced, shm or noshm (each run
//                                needs its own Xvfb and, since the toolkit
//                                keeps one display connection per process,
//                                its own process)
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "display/PanningMotion.h"
#include "platform/ui/Controls.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Today's way (a frame per tick) with or without shared memory, or the
// paced view (the picture in the server, a frame per display refresh).
enum class Way { EveryTickShm, EveryTickPlain, Paced };

int RunOneSize(int width, int height, Way way) {
  qv::test::XServer server(width, height, true);
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  if (way == Way::EveryTickPlain) setenv("QV_NO_XSHM", "1", 1);
  if (way != Way::Paced) setenv("QV_FRAME_EVERY_UPDATE", "1", 1);

  qv::TApplication application;
  auto form = std::make_unique<qv::TForm>();
  form->BorderStyle(qv::TFormBorderStyle::bsNone);
  form->FormStyle(qv::TFormStyle::fsStayOnTop);
  form->SetBounds(0, 0, width, height);
  auto* view = new qv::TImageEnView(form.get());  // owned by the form
  view->SetBounds(0, 0, width, height);
  view->Visible(true);
  form->Show();
  view->IEBitmap().Allocate(width, height, qv::TIEPixelFormat::ie24RGB);

  // A prepared picture wider than the screen, with content in every byte.
  qv::TIEBitmap picture;
  const int pictureWidth = width + 1000;
  picture.Allocate(pictureWidth, height, qv::TIEPixelFormat::ie24RGB);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < pictureWidth * 3; ++x) row[x] = static_cast<std::uint8_t>(x * 7 + y);
  }

  const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::uint8_t> source(frameBytes, 1), target(frameBytes, 0);

  qv::TPanPosition position{0, 1};
  auto tick = [&] {
    qv::LockWindowUpdate(form->Handle());
    const std::int32_t column = qv::NextFrameColumn(position, pictureWidth, width);
    picture.CopyRectTo(view->IEBitmap(), column, 0, 0, 0, width, height);
    view->Update();
    qv::LockWindowUpdate(0);
  };
  for (int i = 0; i < 20; ++i) tick();  // warm-up: the frame image and segment exist
  XSync(fl_display, False);

  // Rounds of memcpy and ticks in turn, so both see the same machine state.
  constexpr int kRounds = 9, kPerRound = 30;
  std::vector<double> memcpyTimes, copyTimes, tickTimes, frameTimes;
  volatile unsigned sink = 0;
  auto timeMemcpy = [&](int round) {
    const auto start = Clock::now();
    for (int i = 0; i < kPerRound; ++i) {
      source[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(round + i);
      std::memcpy(target.data(), source.data(), frameBytes);
      sink = sink + target[static_cast<std::size_t>(i) * 4099 % frameBytes];
    }
    memcpyTimes.push_back(Milliseconds(Clock::now() - start) / kPerRound);
  };

  if (way == Way::Paced) {
    // A frame: the tick after a refresh period, until the server has
    // copied it. A step: ticks back to back right after it, which only
    // move the window.
    constexpr int kSteps = 1000;
    for (int round = 0; round < kRounds; ++round) {
      timeMemcpy(round);
      std::this_thread::sleep_for(20ms);
      auto start = Clock::now();
      tick();
      XSync(fl_display, False);
      frameTimes.push_back(Milliseconds(Clock::now() - start));
      // Right after a frame: the next is a refresh period away.
      start = Clock::now();
      for (int i = 0; i < kSteps; ++i) tick();
      tickTimes.push_back(Milliseconds(Clock::now() - start) / kSteps);
    }
    const double frameCopy = Median(memcpyTimes), step = Median(tickTimes),
                 frame = Median(frameTimes);
    std::printf(
        "%dx%d %-5s memcpy %6.3f ms | step %6.2f us (%.4f of a memcpy) | frame %6.3f ms "
        "(%.2f of a memcpy)%s\n",
        width, height, "paced", frameCopy, step * 1000, step / frameCopy, frame, frame / frameCopy,
        view->UsesServerPicture() ? "" : " [the server did not hold the picture]");
    std::printf("  goal: a step costs microseconds (under 20 us): %s\n",
                step * 1000 < 20 ? "met" : "NOT met");
    form.reset();
    return 0;
  }

  // Today's way: every round of ticks ends with a round trip to the
  // server, so the time includes the server taking every frame.
  for (int round = 0; round < kRounds; ++round) {
    timeMemcpy(round);

    // The rectangle copy alone, to tell the two halves of a tick apart.
    auto start = Clock::now();
    for (int i = 0; i < kPerRound; ++i)
      picture.CopyRectTo(view->IEBitmap(), i, 0, 0, 0, width, height);
    copyTimes.push_back(Milliseconds(Clock::now() - start) / kPerRound);

    start = Clock::now();
    for (int i = 0; i < kPerRound; ++i) tick();
    XSync(fl_display, False);
    tickTimes.push_back(Milliseconds(Clock::now() - start) / kPerRound);
  }
  const double frameCopy = Median(memcpyTimes), rectCopy = Median(copyTimes),
               tickTime = Median(tickTimes);
  std::printf(
      "%dx%d %-5s memcpy %6.3f ms | tick %6.3f ms = rectangle copy %6.3f + to the server %6.3f "
      "| tick / memcpy %5.2f  (every tick a frame)\n",
      width, height, view->UsesSharedMemory() ? "XShm" : "plain", frameCopy, tickTime, rectCopy,
      tickTime - rectCopy, tickTime / frameCopy);
  form.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::ifstream load("/proc/loadavg");
    std::string average;
    std::getline(load, average);
    std::printf("load average at start: %s\n", average.c_str());
  }
  if (argc >= 4)
    return RunOneSize(std::atoi(argv[1]), std::atoi(argv[2]),
                      std::strcmp(argv[3], "paced") == 0   ? Way::Paced
                      : std::strcmp(argv[3], "noshm") == 0 ? Way::EveryTickPlain
                                                           : Way::EveryTickShm);
  struct {
    int width, height;
    const char* way;
  } const runs[] = {{1920, 1080, "paced"}, {1920, 1080, "shm"}, {1920, 1080, "noshm"},
                    {3840, 2160, "paced"}, {3840, 2160, "shm"}, {3840, 2160, "noshm"}};
  int failures = 0;
  for (const auto& run : runs) {
    std::vector<std::string> args{std::to_string(run.width), std::to_string(run.height), run.way};
    qv::test::Process child(argv[0], args);
    const auto code = child.WaitForExit(600s);
    std::fputs(child.Output().c_str(), stdout);
    if (code != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
