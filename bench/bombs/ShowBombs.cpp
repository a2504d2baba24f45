// Hostile pictures under a real show. Each file alone in the photo list of
// a temporary home, `quorlune /s` on its own 1920 x 1080 Xvfb, Escape at
// 1.5 s: the process's peak resident size (VmHWM, polled until it ends) and
// the time from the Escape to its end, each against its goal (512 MiB, 1 s).
// The files come from the generator's bombs (small files that claim
// gigabytes), plus a sparse 3 GiB .jpg made here.
//
//   bench_show_bombs [--crafted] [--program PATH] [name-part...]
// --crafted: the decoders' crafted files (data/generator) instead of the
//   bombs, each in the show's quality stretching and without stretching.
// --program: another build of the program to measure (an earlier one, for
//   figures before a change); this build's by default.
// name-part: only the rows whose file name holds one of the parts; all by
//   default.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Crafted.h"
#include "ProcFigures.h"
#include "ShowFixture.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kPeakGoalMiB = 512;
constexpr double kEndGoalSeconds = 1;
constexpr auto kEscapeAt = 1500ms;
constexpr auto kGiveUpAfter = 60s;

struct Row {
  std::string fileName, claim;
  int stretchMode = 2;
  std::uintmax_t bytes = 0;
};

struct Result {
  double peakMiB = 0;
  double endSeconds = -1;  // -1: still running when given up on
  std::string lastLine;
};

std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto at = text.find_last_of('\n');
  std::string line = at == std::string::npos ? text : text.substr(at + 1);
  return line.size() > 110 ? line.substr(0, 107) + "..." : line;
}

Result Measure(const std::string& program, const Row& row, const std::string& path,
               qv::test::ShowHome& home) {
  home.WriteSettings({{"Speed", "1000"},
                      {"StretchMode", std::to_string(row.stretchMode)},
                      {"ShowQuindleInfo", "True"},
                      {"UpdateFrequency", "10"},
                      {"DisplayInSequence", "True"}});
  home.WriteFileList({path});
  qv::test::XServer server(1920, 1080, true);
  qv::test::XDisplay display(server.DisplayName());
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  qv::test::Process show(program, {"/s"}, env);
  Result r;
  auto poll = [&] {
    const double hwm = StatusMiB(show.Pid(), "VmHWM");
    if (hwm > r.peakMiB) r.peakMiB = hwm;
  };
  const auto start = Clock::now();
  while (Clock::now() - start < kEscapeAt && show.Running()) {
    poll();
    std::this_thread::sleep_for(5ms);
  }
  if (!show.Running()) {
    r.endSeconds = 0;  // ended on its own before the key
    r.lastLine = "ended before the Escape: " + LastLine(show.Output());
    return r;
  }
  display.Key("Escape");
  const auto sent = Clock::now();
  while (show.Running() && Clock::now() - sent < kGiveUpAfter) {
    poll();
    std::this_thread::sleep_for(5ms);
  }
  if (!show.Running()) r.endSeconds = std::chrono::duration<double>(Clock::now() - sent).count();
  r.lastLine = LastLine(show.Output());
  return r;
}

const char* Met(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  std::string program = QV_BUILD_DIR "/bin/quorlune";
  std::vector<std::string> parts;
  bool crafted = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--crafted")
      crafted = true;
    else if (std::string(argv[i]) == "--program" && i + 1 < argc)
      program = argv[++i];
    else
      parts.push_back(argv[i]);
  }
  std::printf("program: %s\nload average at start: %s", program.c_str(),
              ReadText("/proc/loadavg").c_str());
  qv::test::ShowHome home;
  const std::string dir = home.Root() + "/bombs/";
  std::filesystem::create_directories(dir);
  std::vector<Row> rows;
  for (const qvgen::CraftedFile& f : crafted ? qvgen::CraftedDecoderFiles() : qvgen::BombFiles()) {
    std::ofstream(dir + f.fileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()),
               static_cast<std::streamsize>(f.bytes.size()));
    rows.push_back({f.fileName, f.claim, f.stretchMode, f.bytes.size()});
    if (crafted) rows.push_back({f.fileName, f.claim, 0, f.bytes.size()});
  }
  if (!crafted) {
    const std::string sparse = "sparse-3GiB.jpg";
    std::ofstream(dir + sparse, std::ios::binary).close();
    std::filesystem::resize_file(dir + sparse, std::uintmax_t{3} << 30);
    rows.push_back({sparse, "a sparse 3 GiB .jpg (0 bytes on disk)", 2, 0});
  }
  std::printf("%-34s %7s %9s %10s %12s  %-8s %-8s  %s\n", "file", "stretch", "size", "peak MiB", "Escape->end",
              "512 MiB", "1 s", "last line of the program's output");
  bool allMet = true;
  for (const Row& row : rows) {
    bool wanted = parts.empty();
    for (const std::string& part : parts)
      if (row.fileName.find(part) != std::string::npos) wanted = true;
    if (!wanted) continue;
    const Result r = Measure(program, row, dir + row.fileName, home);
    const bool peakMet = r.peakMiB <= kPeakGoalMiB;
    const bool endMet = r.endSeconds >= 0 && r.endSeconds <= kEndGoalSeconds;
    allMet = allMet && peakMet && endMet;
    char end[32];
    if (r.endSeconds < 0)
      std::snprintf(end, sizeof end, "> %lld s", static_cast<long long>(kGiveUpAfter.count()));
    else
      std::snprintf(end, sizeof end, "%.2f s", r.endSeconds);
    std::printf("%-34s %7d %7.1fKB %10.1f %12s  %-8s %-8s  %s\n", row.fileName.c_str(),
                row.stretchMode, static_cast<double>(row.bytes) / 1024, r.peakMiB, end, Met(peakMet), Met(endMet),
                r.lastLine.c_str());
    std::fflush(stdout);
  }
  std::printf("all goals %s\n", allMet ? "met" : "NOT met");
  return 0;
}
