// The real XScreenSaver daemon (Debian's package) as the host: it runs the
// program from the build tree with --root in its own window over each
// monitor, and ends it with SIGTERM when the saver is deactivated. The
// daemon refuses to run savers as root, so under root the daemon and its
// savers run as the unprivileged user nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <thread>

#include "HostDaemons.h"
#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = QV_BUILD_DIR "/bin/quorlune";
constexpr uid_t kNobody = 65534;
const TestPicture kPicture{1000, 480, 1};

// Empty when the file cannot be read: a process's files vanish with it,
// even halfway through a read (which the stream reports by throwing).
std::string ReadText(const fs::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return std::string();
  }
}

// The running processes on the given display whose program (the first word
// of the command line) passes the test.
template <typename ProgramTest>
std::set<pid_t> ProcessesOn(const std::string& displayName, ProgramTest isWanted) {
  std::set<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = ReadText(entry.path() / "cmdline");
    if (!isWanted(command.substr(0, command.find('\0')))) continue;
    // The daemon hands its savers the display with the screen number (":8.0").
    const std::string environment = ReadText(entry.path() / "environ");
    const std::string variable = std::string("DISPLAY=") + displayName;
    if (environment.find(variable + '\0') == std::string::npos &&
        environment.find(variable + '.') == std::string::npos)
      continue;
    if (!Alive(static_cast<pid_t>(std::stoi(name)))) continue;
    found.insert(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// The copies of the program that run on the given display, started by
// their path or through PATH.
std::set<pid_t> SaversOn(const std::string& displayName, const std::string& program = kProgram) {
  return ProgramsOn(displayName, program);
}

// The daemon's helper that starts and ends the savers.
std::set<pid_t> SaverRunnersOn(const std::string& displayName) {
  return ProcessesOn(displayName, [](const std::string& program) {
    return fs::path(program).filename() == "xscreensaver-gfx";
  });
}

std::string EnvironmentValue(pid_t pid, const std::string& name) {
  const std::string environment = ReadText("/proc/" + std::to_string(pid) + "/environ");
  const std::string key = name + "=";
  for (size_t at = 0; at < environment.size();) {
    const size_t end = std::min(environment.find('\0', at), environment.size());
    if (environment.compare(at, key.size(), key) == 0)
      return environment.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return std::string();
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The columns x .. x + width of a shot's top `rows` rows.
Screenshot Part(const Screenshot& shot, int x, int width, int rows) {
  Screenshot part{width, rows, {}};
  part.Pixels.reserve(static_cast<size_t>(width) * rows * 3);
  for (int y = 0; y < rows; ++y) {
    const auto row = shot.Pixels.begin() + (static_cast<std::ptrdiff_t>(y) * shot.Width + x) * 3;
    part.Pixels.insert(part.Pixels.end(), row, row + static_cast<std::ptrdiff_t>(width) * 3);
  }
  return part;
}

class XScreenSaverTest : public testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/xscreensaver", X_OK) != 0) GTEST_SKIP() << "xscreensaver is not installed";
  }
  void TearDown() override {
    if (daemon) {
      daemon->Kill(SIGTERM);
      daemon->WaitForExit(5s);
    }
  }

  // An Xvfb of width x height, its monitors as given (x offsets of equal
  // halves when two), and the daemon on it with a home that names the
  // program with --root.
  void StartDaemon(int width, int height, int monitors) {
    std::vector<int> widths(static_cast<size_t>(monitors), width / monitors);
    StartDaemon(widths, height, {kPicture}, {});
  }

  // Monitors of the given widths side by side, height rows high, the
  // pictures in the photo list in this order, extra settings and variables
  // for the daemon (which its savers inherit).
  void StartDaemon(const std::vector<int>& monitorWidths, int height,
                   const std::vector<TestPicture>& pictures,
                   const std::map<std::string, std::string>& settings,
                   const std::map<std::string, std::string>& variables = {}) {
    const int width = std::accumulate(monitorWidths.begin(), monitorWidths.end(), 0);
    server = std::make_unique<XServer>(width, height, true, std::vector<std::string>{"-noreset"});
    display = std::make_unique<XDisplay>(server->DisplayName());
    if (monitorWidths.size() > 1) {
      int x = 0;
      for (size_t k = 0; k < monitorWidths.size(); ++k) {
        const std::string geometry = std::to_string(monitorWidths[k]) + "/169x" +
                                     std::to_string(height) + "/127+" + std::to_string(x) + "+0";
        // The first takes the place of the screen's own monitor.
        RunAsUser({"xrandr", "--setmonitor", "m" + std::to_string(k), geometry,
                   k == 0 ? "screen" : "none"},
                  false);
        x += monitorWidths[k];
      }
    }
    std::vector<std::string> list;
    for (const TestPicture& picture : pictures) {
      list.push_back(home.Root() + "/p" + std::to_string(picture.Id) + ".bmp");
      picture.WriteBmp(list.back());
    }
    std::map<std::string, std::string> values{
        {"ShowQuindleInfo", "False"}, {"Speed", "801"}, {"StretchMode", "0"}};
    for (const auto& [name, value] : settings) values[name] = value;
    home.WriteSettings(values);
    home.WriteFileList(list);
    extraVariables = variables;
    const std::string homeFolder = *home.Environment().at("HOME");
    fs::create_directories(homeFolder);
    const std::string daemonSettings =
        "timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\nmode: one\n";
    if (listedByOurCommand) {
      // As a user does it: our command lists the saver, which then runs
      // as "quorlune" through PATH; the settings choose it alone.
      Process add("/bin/sh", {QV_SOURCE_DIR "/resources/linux/quorlune-add-to-xscreensaver"},
                  {{"HOME", homeFolder}});
      ASSERT_EQ(add.WaitForExit(20s), 0) << add.Output();
      std::ifstream in(homeFolder + "/.xscreensaver");
      const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Ours is the last entry: its number is the count of the others.
      int entries = 0;
      for (size_t at = list.find("\\n"); at != std::string::npos; at = list.find("\\n", at + 2))
        ++entries;
      std::ofstream(homeFolder + "/.xscreensaver", std::ios::app)
          << daemonSettings << "selected: " << entries - 1 << "\n";
      const fs::path onPath = home.Root() + "/bin";
      fs::create_directories(onPath);
      fs::create_symlink(kProgram, onPath / "quorlune");
      extraVariables["PATH"] = onPath.string() + ":/usr/bin:/bin";
      // The daemon puts its own folder of savers first on the savers' PATH:
      // on a machine where the package is installed, that copy is the one
      // the listed command runs.
      std::error_code none;
      const fs::path installed = fs::canonical("/usr/libexec/xscreensaver/quorlune", none);
      if (!none) saverProgram = installed.string();
    } else {
      std::ofstream(homeFolder + "/.xscreensaver")
          << daemonSettings << "selected: 0\nprograms: " << kProgram << " --root \\n\n";
    }
    if (getuid() == 0) {
      chown(home.Root().c_str(), kNobody, kNobody);
      for (const auto& entry : fs::recursive_directory_iterator(home.Root()))
        lchown(entry.path().c_str(), kNobody, kNobody);
    }
    daemon = StartAsUser({"xscreensaver", "-no-splash", "-verbose"});
  }

  std::map<std::string, std::optional<std::string>> Environment() const {
    auto env = home.Environment();
    env["DISPLAY"] = server->DisplayName();
    for (const auto& [name, value] : extraVariables) env[name] = value;
    return env;
  }

  // As nobody when the test runs as root.
  std::unique_ptr<Process> StartAsUser(std::vector<std::string> args) {
    if (getuid() == 0)
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    const std::string program = getuid() == 0 ? "setpriv" : args.front();
    if (getuid() != 0) args.erase(args.begin());
    return std::make_unique<Process>(program, args, Environment());
  }
  // Runs a command to its end; failures are reported when required.
  bool RunAsUser(const std::vector<std::string>& args, bool asUser = true, bool required = true) {
    auto process = asUser ? StartAsUser(args)
                          : std::make_unique<Process>(
                                args.front(), std::vector<std::string>(args.begin() + 1, args.end()),
                                Environment());
    const bool ok = process->WaitForExit(20s) == 0;
    if (!ok && required) ADD_FAILURE() << args.front() << " " << args.back() << ": " << process->Output();
    return ok;
  }

  // Activates the saver until the expected number of copies runs.
  std::set<pid_t> Activate(size_t copies) {
    std::set<pid_t> savers;
    WaitUntil(
        [&] {
          // Refused while the daemon is still starting.
          RunAsUser({"xscreensaver-command", "-activate"}, true, false);
          return WaitUntil([&] { return (savers = SaversOn(server->DisplayName(), saverProgram)).size() >= copies; },
                           3s);
        },
        30s, 100ms);
    return savers;
  }

  // Polls until the area shows a whole frame of the picture; its position or -1.
  int WaitForFrame(int x, int width, int height) {
    return WaitForWholeFrame(*display, kPicture, x, 0, width, height);
  }

  // Deactivates: every copy ends within a second of being told, no process
  // or window stays.
  void DeactivateAndExpectAllGone(const std::set<pid_t>& savers) {
    const std::set<pid_t> runners = SaverRunnersOn(server->DisplayName());
    ASSERT_FALSE(runners.empty()) << "the daemon's helper is not running";
    ASSERT_TRUE(RunAsUser({"xscreensaver-command", "-deactivate"}));
    // The daemon tells its helper, which sends every copy SIGTERM and then
    // exits; on a busy machine that chain alone can take seconds, so the
    // second counts from the helper's end.
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (pid_t pid : runners)
            if (Alive(pid)) return false;
          return true;
        },
        20s))
        << "the daemon's helper did not end";
    // A copy that is ending loses its command line before it is gone, so
    // the copies are awaited by their process ids too.
    EXPECT_TRUE(WaitUntil(
        [&] {
          if (!SaversOn(server->DisplayName(), saverProgram).empty()) return false;
          for (pid_t pid : savers)
            if (Alive(pid)) return false;
          return true;
        },
        1s))
        << "still running a second after the deactivation";
    for (pid_t pid : savers) {
      EXPECT_FALSE(Alive(pid)) << pid;
      EXPECT_TRUE(display->FindWindows({.Pid = pid, .ViewableOnly = false}).empty()) << pid;
    }
  }

  // One panorama over monitors of these widths: what one look at the whole
  // desktop shows.
  struct SpannedLook {
    int Id = 0;         // the picture on every monitor
    int Position = -1;  // the desktop-wide pan: the first monitor's left column
  };

  // Looks until every monitor shows a whole frame of one and the same
  // picture, each monitor's left column the one after the previous
  // monitor's right column; nullopt, with the last fault, after the
  // timeout. Only the top `rows` rows count (the daemon puts its notices in
  // the middle).
  std::optional<SpannedLook> WaitForSpannedFrame(const std::vector<int>& widths, int height,
                                                 const std::vector<TestPicture>& pictures,
                                                 int rows, std::chrono::milliseconds timeout) {
    std::optional<SpannedLook> found;
    std::string fault = "no look";
    WaitUntil(
        [&] {
          const Screenshot shot = display->Capture();
          SpannedLook look;
          int x = 0;
          for (size_t k = 0; k < widths.size(); x += widths[k], ++k) {
            const Screenshot part = Part(shot, x, widths[k], rows);
            const auto column = DecodeColumn(part.Pixel(0, rows / 2));
            const std::string where = "monitor " + std::to_string(k) + ": ";
            if (!column) return (fault = where + "no picture"), false;
            const auto picture = std::find_if(pictures.begin(), pictures.end(),
                                              [&](const TestPicture& p) { return p.Id == column->Id; });
            if (picture == pictures.end()) return (fault = where + "an unknown picture"), false;
            if (k == 0) {
              look = {column->Id, column->X};
            } else if (column->Id != look.Id) {
              return (fault = where + "picture " + std::to_string(column->Id) + " beside " +
                              std::to_string(look.Id)),
                     false;
            } else if (column->X != look.Position + x) {
              return (fault = where + "starts at column " + std::to_string(column->X) +
                              ", the seam wants " + std::to_string(look.Position + x)),
                     false;
            }
            if (MaxDifference(part, Part(ExpectedFrame(*picture, Stretch::None, widths[k], height,
                                                       column->X),
                                         0, widths[k], rows)) != 0)
              return (fault = where + "not a whole frame"), false;
          }
          found = look;
          return true;
        },
        timeout, 30ms);
    if (!found) ADD_FAILURE() << fault;
    return found;
  }

  ShowHome home;
  // The daemon's list is the one quorlune-add-to-xscreensaver writes.
  bool listedByOurCommand = false;
  // The program the daemon runs as the saver (the build's, unless the
  // package's copy comes first on the daemon's PATH).
  std::string saverProgram = kProgram;
  std::map<std::string, std::string> extraVariables;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
  std::unique_ptr<Process> daemon;
};

TEST_F(XScreenSaverTest, ShowsThePanoramaInTheDaemonsWindowAndEndsOnDeactivation) {
  StartDaemon(640, 480, 1);
  const std::set<pid_t> savers = Activate(1);
  ASSERT_EQ(savers.size(), 1u) << daemon->Output();
  const int first = WaitForFrame(0, 640, 480);
  ASSERT_GE(first, 0) << daemon->Output();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const int later = WaitForFrame(0, 640, 480);
        return later >= 0 && later != first;
      },
      10s))
      << "the picture does not move";
  DeactivateAndExpectAllGone(savers);
}

// A user with no ~/.xscreensaver runs our command once: the daemon then
// offers the saver in its list (chosen by its number there) and runs it.
TEST_F(XScreenSaverTest, ListedByOurCommandTheDaemonRunsIt) {
  listedByOurCommand = true;
  StartDaemon(640, 480, 1);
  const std::set<pid_t> savers = Activate(1);
  ASSERT_EQ(savers.size(), 1u) << daemon->Output();
  EXPECT_GE(WaitForFrame(0, 640, 480), 0) << daemon->Output();
  DeactivateAndExpectAllGone(savers);
}

// Two monitors side by side: the daemon runs one copy on each, and each
// fills its own monitor.
TEST_F(XScreenSaverTest, OneCopyPerMonitorEachFillingItsMonitor) {
  StartDaemon(1280, 480, 2);
  const std::set<pid_t> savers = Activate(2);
  ASSERT_EQ(savers.size(), 2u) << daemon->Output();
  EXPECT_GE(WaitForFrame(0, 640, 480), 0) << daemon->Output();
  EXPECT_GE(WaitForFrame(640, 640, 480), 0) << daemon->Output();
  DeactivateAndExpectAllGone(savers);
}

// Under the daemon, one copy per monitor shows its part of one panorama:
// the picture fitted to the desktop's height, the columns continuing across
// every seam, the same photo everywhere, the pan where the wall clock puts
// it, the photo changing on every monitor together. The copies take all of
// this from the wall clock; QV_CLOCK_OFFSET_MS (honoured by the program in
// the build tree only) shifts the clock of every copy alike so that a change
// of photo, due every minute, falls a known while after the start.
class SpannedShowTest : public XScreenSaverTest {
 protected:
  static constexpr int kHeight = 480;
  // A step every 500 ms (Speed 501), the tick within which the monitors
  // must change their photo together; each copy prepares the new photo
  // itself, which on a busy machine takes a few hundred ms. The sanitizer
  // build prepares several times slower, so there the tick is the slowest
  // the settings allow, a second (Speed 1).
  const std::int64_t kStepMs = TimeoutScale() > 1 ? 1000 : 500;
  static constexpr std::int64_t kPeriodMs = 60'000;

  // Starts the daemon with the change of photo lead ms from now; returns
  // the copies once one runs per monitor.
  std::set<pid_t> Start(const std::vector<int>& widths, std::int64_t lead) {
    changeAt = NowMs() + lead;
    offset = ((kPeriodMs - changeAt % kPeriodMs) % kPeriodMs);
    StartDaemon(widths, kHeight, pictures,
                {{"UpdateFrequency", "1"},
                 {"DisplayInSequence", "True"},
                 {"Speed", std::to_string(1001 - kStepMs)}},
                {{"QV_CLOCK_OFFSET_MS", std::to_string(offset)}});
    return Activate(widths.size());
  }

  // The picture the list shows in the period that holds the shifted moment.
  int PictureAt(std::int64_t realMs) const {
    const std::int64_t period = (realMs + offset) / kPeriodMs;
    return pictures[static_cast<size_t>(period % 2)].Id;
  }
  // The pan position at a real moment, before the pan reaches an end.
  std::int64_t PositionAt(std::int64_t realMs) const {
    return (realMs + offset) % kPeriodMs / kStepMs;
  }

  // One look: one panorama over the monitors, the period's photo, the pan
  // where the clock puts it (give or take a step for the display's latency).
  void ExpectInStep(const std::vector<int>& widths, const std::string& when, int rows,
                    std::chrono::milliseconds timeout) {
    SCOPED_TRACE(when);
    const std::int64_t before = NowMs();
    const auto look = WaitForSpannedFrame(widths, kHeight, pictures, rows, timeout);
    const std::int64_t after = NowMs();
    ASSERT_TRUE(look);
    // A look across the change sees either picture.
    if (PictureAt(before) == PictureAt(after)) {
      EXPECT_EQ(look->Id, PictureAt(before));
      EXPECT_GE(look->Position, PositionAt(before) - 2);
      EXPECT_LE(look->Position, PositionAt(after) + 1);
    }
  }

  // Watches the middle row of every monitor around the change: each one
  // changes its photo at the change time, within one step of the others.
  void ExpectChangeTogether(const std::vector<int>& widths) {
    const int next = PictureAt(changeAt);
    ASSERT_NE(next, PictureAt(changeAt - 1000));
    while (NowMs() < changeAt - 1500) std::this_thread::sleep_for(50ms);
    std::vector<std::int64_t> changed(widths.size(), -1);
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    while (NowMs() < changeAt + 5000 &&
           std::count(changed.begin(), changed.end(), -1) > 0) {
      const Screenshot row = display->Capture(0, kHeight / 2, total, 1);
      const std::int64_t now = NowMs();
      int x = 0;
      for (size_t k = 0; k < widths.size(); x += widths[k], ++k) {
        const auto column = DecodeColumn(row.Pixel(x + widths[k] / 2, 0));
        if (changed[k] < 0 && column && column->Id == next) changed[k] = now;
      }
      std::this_thread::sleep_for(5ms);
    }
    for (size_t k = 0; k < widths.size(); ++k) {
      ASSERT_GE(changed[k], 0) << "monitor " << k << " kept its photo";
      EXPECT_GE(changed[k], changeAt) << "monitor " << k << " changed early";
      EXPECT_LE(changed[k], changeAt + 2000) << "monitor " << k << " changed late";
    }
    const auto [first, last] = std::minmax_element(changed.begin(), changed.end());
    // One step, and the time between two looks on a busy machine.
    std::printf("the monitors changed their photo %lld ms apart\n",
                static_cast<long long>(*last - *first));
    EXPECT_LE(*last - *first, kStepMs + 50) << "the monitors changed apart";
  }

  // Looks every few seconds until the real moment `until`.
  void LookUntil(const std::vector<int>& widths, std::int64_t until, const std::string& when,
                 int rows = kHeight) {
    int looks = 0;
    do {
      // The first look also waits for the copies' start.
      ExpectInStep(widths, when + " #" + std::to_string(looks + 1), rows, looks == 0 ? 20s : 5s);
      ++looks;
      std::this_thread::sleep_for(2500ms);
    } while (NowMs() < until);
  }

  const std::vector<TestPicture> pictures{{2000, kHeight, 1}, {2600, kHeight, 2}};
  std::int64_t changeAt = 0;  // real ms of the change of photo
  std::int64_t offset = 0;
};

// Two monitors side by side; then the copy on the right one is killed and
// started again as the daemon starts it, and joins in step.
TEST_F(SpannedShowTest, TwoMonitorsOnePanoramaChangingTogetherAndARestartedCopyRejoins) {
  const std::vector<int> widths{640, 640};
  const std::set<pid_t> savers = Start(widths, 25'000);
  ASSERT_EQ(savers.size(), 2u) << daemon->Output();
  LookUntil(widths, changeAt - 3000, "before the change");
  ExpectChangeTogether(widths);
  LookUntil(widths, changeAt + 8000, "after the change");

  // The copy on the right monitor, found by its window.
  pid_t right = 0;
  std::string window;
  for (pid_t pid : savers) {
    const std::string id = EnvironmentValue(pid, "XSCREENSAVER_WINDOW");
    const auto geometry = display->Geometry(std::stoul(id, nullptr, 0));
    if (geometry && geometry->X == widths[0]) right = pid, window = id;
  }
  ASSERT_NE(right, 0) << "no copy on the right monitor";
  kill(right, SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return !Alive(right); }, 5s));
  std::this_thread::sleep_for(1s);
  extraVariables["XSCREENSAVER_WINDOW"] = window;
  auto restarted = StartAsUser({kProgram, "--root"});
  // The daemon's notice of the ended copy covers the middle rows a while.
  LookUntil(widths, NowMs() + 3000, "after the restart", kHeight / 3);

  std::set<pid_t> running = SaversOn(server->DisplayName());
  EXPECT_EQ(running.size(), 2u);
  DeactivateAndExpectAllGone(running);
}

// Three monitors of different widths: one panorama across both seams.
TEST_F(SpannedShowTest, ThreeMonitorsOfDifferentWidths) {
  const std::vector<int> widths{400, 640, 560};
  const std::set<pid_t> savers = Start(widths, 22'000);
  ASSERT_EQ(savers.size(), 3u) << daemon->Output();
  LookUntil(widths, changeAt - 3000, "before the change");
  ExpectChangeTogether(widths);
  LookUntil(widths, changeAt + 10000, "after the change");
  DeactivateAndExpectAllGone(savers);
}

// Two monitors, the photo a step further every millisecond: a look at the
// seam (the left monitor's last column and the right one's first, taken in
// one read of the screen) finds neighbouring columns of the photo. A copy
// whose frame lands a refresh after the other's, or whose frame is a few
// steps behind, tears the seam by as many columns until the next frame. One
// read of the run may miss by a column (the copies' clocks read a moment
// apart on a step's edge); none by more.
//
// It measures timing, so it runs alone (ctest's hosts_xscreensaver_seam,
// which sets QV_TEST_ALONE): a virtual framebuffer carries out each
// program's frame for a refresh on a millisecond timer of its own, set from
// the moment it read the request, and on a busy machine the two copies'
// timers may fall a millisecond apart, which a read can land in. For the
// same reason it is left out of the sanitizer build, which runs the program
// several times slower.
TEST_F(XScreenSaverTest, TheSeamShowsNeighbouringColumnsWhileThePhotoMovesFast) {
  if (!std::getenv("QV_TEST_ALONE")) GTEST_SKIP() << "runs alone, as hosts_xscreensaver_seam";
  if (TimeoutScale() > 1) GTEST_SKIP() << "a timing test, left to the release build";
  constexpr int kMonitorWidth = 1280, kHeight = 720, kReads = 40;
  const std::vector<int> widths{kMonitorWidth, kMonitorWidth};
  // Wide enough to run one way for longer than the reads take; the coded
  // columns repeat every 4096, which the seam's two neighbours never span.
  const TestPicture photo{20000, kHeight, 3};
  constexpr int kCodedColumns = 4096;
  // Speed 1000 is a step per millisecond; the photo never changes.
  StartDaemon(widths, kHeight, {photo}, {{"Speed", "1000"}, {"UpdateFrequency", "0"}});
  const std::set<pid_t> savers = Activate(2);
  ASSERT_EQ(savers.size(), 2u) << daemon->Output();

  // A row well above the daemon's notices in the middle.
  const int row = kHeight / 6;
  auto readSeam = [&] {
    const Screenshot seam = display->Capture(kMonitorWidth - 1, row, 2, 1);
    return std::pair{DecodeColumn(seam.Pixel(0, 0)), DecodeColumn(seam.Pixel(1, 0))};
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto [left, right] = readSeam();
        return left && right && left->Id == photo.Id && right->Id == photo.Id;
      },
      60s, 50ms))
      << "the photo never showed on both sides of the seam\n"
      << daemon->Output();

  // The pan turns at either end of the photo, one step per millisecond of
  // the wall clock since the photo's period began (the epoch, as it never
  // changes): the reads wait for a run that no end interrupts.
  const std::int64_t travel = photo.Width - 2 * kMonitorWidth;
  const std::int64_t needed = kReads * 260;  // the longest sleeps plus a read each
  auto msToTheNextEnd = [&] { return travel - NowMs() % travel; };
  if (msToTheNextEnd() < needed)
    std::this_thread::sleep_for(std::chrono::milliseconds(msToTheNextEnd() + 200));

  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> pause(20, 200);
  int consecutive = 0, worst = 0, unreadable = 0;
  std::string torn;
  for (int k = 0; k < kReads; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const auto [left, right] = readSeam();
    if (!left || !right || left->Id != photo.Id || right->Id != photo.Id) {
      ++unreadable;
      torn += " read " + std::to_string(k + 1) + ": not the photo;";
      continue;
    }
    // The columns' distance, taken round the code's repeat.
    int step = ((right->X - left->X) % kCodedColumns + kCodedColumns) % kCodedColumns;
    if (step >= kCodedColumns / 2) step -= kCodedColumns;
    const int off = std::abs(step - 1);
    worst = std::max(worst, off);
    if (off == 0)
      ++consecutive;
    else
      torn += " read " + std::to_string(k + 1) + ": " + std::to_string(left->X) + " | " +
              std::to_string(right->X) + ";";
  }
  std::printf(
      "the seam showed neighbouring columns in %d of %d reads (%d not the photo); the "
      "worst read was %d columns off\n",
      consecutive, kReads, unreadable, worst);
  EXPECT_GE(consecutive, kReads - 1) << "torn:" << torn;
  EXPECT_LE(worst, 1) << "torn:" << torn;
  EXPECT_EQ(unreadable, 0) << "torn:" << torn;
  DeactivateAndExpectAllGone(savers);
}

}  // namespace
}  // namespace qv::test
