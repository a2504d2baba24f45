// The real XSecureLock and MATE screen-saver daemons (Debian's packages) as
// the hosts, each on its own virtual X server: the daemon starts the
// program in its window over the screen, the photo shows and moves, and
// when the daemon ends the show (XSecureLock's end, MATE's deactivation)
// the program is gone within a second. Under root the daemons run as the
// unprivileged user nobody.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HostDaemons.h"
#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = QV_BUILD_DIR "/bin/quorlune";
constexpr int kWidth = 640, kHeight = 480;
const TestPicture kPicture{1000, kHeight, 1};

class LockerTest : public testing::Test {
 protected:
  // A virtual X server and a home whose photo list holds the test picture,
  // owned by the daemons' user.
  void SetUp() override {
    server = std::make_unique<XServer>(kWidth, kHeight, true, std::vector<std::string>{"-noreset"});
    display = std::make_unique<XDisplay>(server->DisplayName());
    const std::string photo = home.Root() + "/p1.bmp";
    kPicture.WriteBmp(photo);
    home.WriteSettings({{"ShowQuindleInfo", "False"}, {"Speed", "801"}, {"StretchMode", "0"}});
    home.WriteFileList({photo});
    fs::create_directories(home.Root() + "/home");
  }

  std::map<std::string, std::optional<std::string>> Environment() const {
    auto env = home.Environment();
    env["DISPLAY"] = server->DisplayName();
    return env;
  }

  // Waits for the daemon's copy of the program; the copies found.
  std::set<pid_t> WaitForCopies(const Process& daemon) {
    std::set<pid_t> copies;
    EXPECT_TRUE(WaitUntil(
        [&] { return !(copies = ProgramsOn(server->DisplayName(), kProgram)).empty(); }, 30s))
        << "the daemon started no copy of the program\n"
        << daemon.Output();
    return copies;
  }

  // The photo fills the screen as a whole frame, and moves.
  void ExpectTheShowMoving(const Process& daemon) {
    const int first = WaitForWholeFrame(*display, kPicture, 0, 0, kWidth, kHeight);
    ASSERT_GE(first, 0) << "no photo on the screen\n" << daemon.Output();
    EXPECT_TRUE(WaitUntil(
        [&] {
          const int later = WaitForWholeFrame(*display, kPicture, 0, 0, kWidth, kHeight);
          return later >= 0 && later != first;
        },
        10s))
        << "the photo does not move";
  }

  // Every copy ends within a second (scaled for the sanitizer build).
  void ExpectGoneWithinASecond(const std::set<pid_t>& copies) {
    EXPECT_TRUE(WaitUntil(
        [&] {
          if (!ProgramsOn(server->DisplayName(), kProgram).empty()) return false;
          for (pid_t pid : copies)
            if (Alive(pid)) return false;
          return true;
        },
        1s))
        << "the program still runs a second after its host ended the show";
  }


 public:
  // Ends a daemon's session of its own bus: the daemon's end ends the
  // session, which ends its bus; what outlives it is ended by its id.
  void EndSession(Process& session) {
    for (pid_t pid : ProgramsOn(server->DisplayName(), "/usr/bin/mate-screensaver"))
      kill(pid, SIGTERM);
    session.WaitForExit(20s);
    for (pid_t pid : ProgramsOn(server->DisplayName(), "/usr/bin/dbus-daemon")) kill(pid, SIGTERM);
  }

 protected:
  ShowHome home;
  std::unique_ptr<XServer> server;
  std::unique_ptr<XDisplay> display;
};

// XSecureLock runs the saver named by XSECURELOCK_SAVER (an absolute path)
// with -root and its window in XSCREENSAVER_WINDOW; SIGTERM ends the lock
// and its saver.
TEST_F(LockerTest, XSecureLockShowsThePhotoOnTheLockedScreenAndEndsIt) {
  if (access("/usr/bin/xsecurelock", X_OK) != 0) GTEST_SKIP() << "xsecurelock is not installed";
  GiveToDaemonUser(home.Root());
  auto env = Environment();
  env["XSECURELOCK_SAVER"] = kProgram;
  auto locker = StartAsDaemonUser({"xsecurelock"}, env);
  const std::set<pid_t> copies = WaitForCopies(*locker);
  ASSERT_EQ(copies.size(), 1u) << locker->Output();
  ExpectTheShowMoving(*locker);

  locker->Kill(SIGTERM);
  ASSERT_TRUE(locker->WaitForExit(20s).has_value()) << "xsecurelock did not end";
  ExpectGoneWithinASecond(copies);
}

// MATE's screen saver, in a session bus of its own, the theme chosen with
// gsettings as its preferences window does, runs the entry of
// applications/screensavers/ (found through XDG_DATA_DIRS). It runs only
// programs of its folders of savers, XScreenSaver's /usr/libexec/xscreensaver
// among them, where the package links the program: the test shows the
// program there in a mount namespace of the daemon's own (so it needs root;
// nothing of the machine changes).
TEST_F(LockerTest, MateScreenSaverShowsThePhotoAndEndsItOnDeactivation) {
  if (access("/usr/bin/mate-screensaver", X_OK) != 0 || access("/usr/bin/dbus-run-session", X_OK) != 0)
    GTEST_SKIP() << "mate-screensaver or dbus is not installed";
  if (getuid() != 0) GTEST_SKIP() << "needs root for the daemon's own view of /usr/libexec/xscreensaver";
  const std::string share = home.Root() + "/share";
  fs::create_directories(share + "/applications/screensavers");
  fs::copy_file(QV_SOURCE_DIR "/resources/linux/quindle-vorlune.desktop",
                share + "/applications/screensavers/quindle-vorlune.desktop");
  const std::string hacks = home.Root() + "/hacks";
  fs::create_directories(hacks);
  fs::create_symlink(kProgram, hacks + "/quorlune");
  // The daemon gives its savers a small environment of its own, HOME but
  // no XDG folders: the settings and the list are found in the default
  // folders below HOME.
  fs::create_directories(home.Root() + "/home/.local");
  fs::create_symlink(home.Root() + "/config", home.Root() + "/home/.config");
  fs::create_symlink(home.Root() + "/data", home.Root() + "/home/.local/share");
  const std::string bus = home.Root() + "/bus-address";
  // The session: the theme chosen, no lock (nobody could unlock it), the
  // bus's address left for the test, then the daemon.
  std::ofstream(home.Root() + "/session.sh")
      << "set -e\n"
         "gsettings set org.mate.screensaver mode single\n"
         "gsettings set org.mate.screensaver themes \"['screensavers-quindle-vorlune']\"\n"
         "gsettings set org.mate.screensaver lock-enabled false\n"
         "echo \"$DBUS_SESSION_BUS_ADDRESS\" > '" << bus << ".new'\n"
         "mv '" << bus << ".new' '" << bus << "'\n"
         "exec mate-screensaver --no-daemon --debug\n";
  GiveToDaemonUser(home.Root());
  auto env = Environment();
  env["XDG_DATA_DIRS"] = share + ":/usr/local/share:/usr/share";
  env["XDG_CONFIG_DIRS"] = "/etc/xdg";
  // As in a MATE session, whose entries say OnlyShowIn=MATE.
  env["XDG_CURRENT_DESKTOP"] = "MATE";
  // The daemon runs its savers by name through PATH: the folder above (this
  // build's program in place of any installed one) comes first, also on a
  // machine where the package put a copy in /usr/bin.
  env["PATH"] = "/usr/libexec/xscreensaver:/usr/bin:/bin";
  // Settings in a file of the home, where gsettings and the daemon both
  // find them without a settings service; no desktop services started.
  env["GSETTINGS_BACKEND"] = "keyfile";
  env["GIO_USE_VFS"] = "local";
  env["NO_AT_BRIDGE"] = "1";
  env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
  const std::string user = std::to_string(kDaemonUser);
  Process session("unshare",
                  {"--mount", "sh", "-c",
                   "mount --bind \"$0\" /usr/libexec/xscreensaver && exec setpriv --reuid=" + user +
                       " --regid=" + user + " --clear-groups dbus-run-session -- sh \"$1\"",
                   hacks, home.Root() + "/session.sh"},
                  env);
  // Whatever the test's end, the daemon and its bus go with it.
  struct SessionEnd {
    LockerTest& test;
    Process& session;
    ~SessionEnd() { test.EndSession(session); }
  } sessionEnd{*this, session};
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(bus); }, 30s)) << session.Output();
  std::string address;
  std::getline(std::ifstream(bus), address);
  env["DBUS_SESSION_BUS_ADDRESS"] = address;
  const auto command = [&](const std::string& what, bool required) {
    auto run = StartAsDaemonUser({"mate-screensaver-command", what}, env);
    const bool ok = run->WaitForExit(20s) == 0;
    if (required && !ok) ADD_FAILURE() << what << ": " << run->Output();
    return ok;
  };

  // Refused while the daemon is still starting.
  std::set<pid_t> copies;
  ASSERT_TRUE(WaitUntil(
      [&] {
        command("--activate", false);
        return WaitUntil(
            [&] { return !(copies = ProgramsOn(server->DisplayName(), kProgram)).empty(); }, 3s);
      },
      60s, 200ms))
      << "mate-screensaver started no copy of the program\n"
      << session.Output();
  ExpectTheShowMoving(session);

  ASSERT_TRUE(command("--deactivate", true));
  ExpectGoneWithinASecond(copies);
  EXPECT_TRUE(session.Running()) << "the daemon ended\n" << session.Output();
  EndSession(session);
  EXPECT_FALSE(session.Running()) << "the session did not end";
}

}  // namespace
}  // namespace qv::test
