// One tick's work of the show at a given screen size: the window-sized copy
// out of the prepared picture and the frame's way to the X server, timed
// beside a plain memcpy of one 24-bit frame in the same run.
//
//   bench_tick_work            runs every size, with and without X shared memory
//   bench_tick_work W H [noshm] runs one size (each size needs its own Xvfb
//                              and, since the toolkit keeps one display
//                              connection per process, its own process)
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

int RunOneSize(int width, int height, bool shm) {
  qv::test::XServer server(width, height, true);
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  if (!shm) setenv("QV_NO_XSHM", "1", 1);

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
  // A round of ticks ends with a round trip to the server, so the time
  // includes the server taking every frame.
  constexpr int kRounds = 9, kPerRound = 30;
  std::vector<double> memcpyTimes, copyTimes, tickTimes;
  volatile unsigned sink = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < kPerRound; ++i) {
      source[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(round + i);
      std::memcpy(target.data(), source.data(), frameBytes);
      sink = sink + target[static_cast<std::size_t>(i) * 4099 % frameBytes];
    }
    memcpyTimes.push_back(Milliseconds(Clock::now() - start) / kPerRound);

    // The rectangle copy alone, to tell the two halves of a tick apart.
    start = Clock::now();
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
      "| tick / memcpy %5.2f\n",
      width, height, view->UsesSharedMemory() ? "XShm" : "plain", frameCopy, tickTime, rectCopy,
      tickTime - rectCopy, tickTime / frameCopy);
  form.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::ifstream load("/proc/loadavg");
    std::string average;
    std::getline(load, average);
    std::printf("load average at start: %s\n", average.c_str());
  }
  if (argc >= 3) return RunOneSize(std::atoi(argv[1]), std::atoi(argv[2]), argc < 4);
  struct {
    int width, height;
    bool shm;
  } const runs[] = {
      {1920, 1080, true}, {1920, 1080, false}, {3840, 2160, true}, {3840, 2160, false}};
  int failures = 0;
  for (const auto& run : runs) {
    std::vector<std::string> args{std::to_string(run.width), std::to_string(run.height)};
    if (!run.shm) args.push_back("noshm");
    qv::test::Process child(argv[0], args);
    const auto code = child.WaitForExit(600s);
    std::fputs(child.Output().c_str(), stdout);
    if (code != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
