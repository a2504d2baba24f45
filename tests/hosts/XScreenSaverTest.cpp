// The real XScreenSaver daemon (Debian's package) as the host: it runs the
// program from the build tree with --root in its own window over each
// monitor, and ends it with SIGTERM when the saver is deactivated. The
// daemon refuses to run savers as root, so under root the daemon and its
// savers run as the unprivileged user nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text;
}

// A process that runs: there, and not a zombie (the daemon's helper exits
// right after ending the saver, and the container's init may never reap).
bool Alive(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  return !stat.empty() && stat.find(") Z ") == std::string::npos;
}

// The copies of the program that run on the given display.
std::set<pid_t> SaversOn(const std::string& displayName) {
  std::set<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command = ReadText(entry.path() / "cmdline");
    if (command.rfind(std::string(kProgram) + '\0', 0) != 0) continue;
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
    server = std::make_unique<XServer>(width, height, true, std::vector<std::string>{"-noreset"});
    display = std::make_unique<XDisplay>(server->DisplayName());
    if (monitors == 2) {
      const std::string half = std::to_string(width / 2) + "/169x" + std::to_string(height) + "/127";
      RunAsUser({"xrandr", "--setmonitor", "left", half + "+0+0", "screen"}, false);
      RunAsUser({"xrandr", "--setmonitor", "right", half + "+" + std::to_string(width / 2) + "+0",
                 "none"},
                false);
    }
    const std::string picture = home.Root() + "/a.bmp";
    kPicture.WriteBmp(picture);
    home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", "801"}, {"StretchMode", "0"}});
    home.WriteFileList({picture});
    const std::string homeFolder = *home.Environment().at("HOME");
    fs::create_directories(homeFolder);
    std::ofstream(homeFolder + "/.xscreensaver")
        << "timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
           "mode: one\nselected: 0\nprograms: "
        << kProgram << " --root \\n\n";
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
          return WaitUntil([&] { return (savers = SaversOn(server->DisplayName())).size() >= copies; },
                           3s);
        },
        30s, 100ms);
    return savers;
  }

  // Polls until the area shows a whole frame of the picture; its position or -1.
  int WaitForFrame(int x, int width, int height) {
    int position = -1;
    WaitUntil(
        [&] {
          const Screenshot shot = display->Capture(x, 0, width, height);
          const auto column = DecodeColumn(shot.Pixel(0, height / 2));
          if (!column || column->Id != kPicture.Id) return false;
          if (MaxDifference(shot, ExpectedFrame(kPicture, Stretch::None, width, height, column->X)))
            return false;
          position = column->X;
          return true;
        },
        20s, 50ms);
    return position;
  }

  // Deactivates: every copy ends within a second, no process or window stays.
  void DeactivateAndExpectAllGone(const std::set<pid_t>& savers) {
    ASSERT_TRUE(RunAsUser({"xscreensaver-command", "-deactivate"}));
    // A copy that is ending loses its command line before it is gone, so
    // the copies are awaited by their process ids too.
    EXPECT_TRUE(WaitUntil(
        [&] {
          if (!SaversOn(server->DisplayName()).empty()) return false;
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

  ShowHome home;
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

}  // namespace
}  // namespace qv::test
