// The Debian package as a user gets it: built with the README's command
// (cpack -G DEB in the build folder), unpacked into a scratch root, and the
// program run from there by a user who has never run it: it finds its
// pictures and its default settings, and the hosts' entries are in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "HostWindows.h"
#include "ShowFixture.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Runs a command line through the shell; its output, or a failure.
std::string RunShell(const std::string& command) {
  const std::string out = ::testing::TempDir() + "/package-command.txt";
  const int status = std::system((command + " > '" + out + "' 2>&1").c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  if (status != 0) ADD_FAILURE() << command << "\n" << text.str();
  return text.str();
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Share of the pixels that are pure black: the no-photos text leaves most of
// the screen black, a photo hardly any.
double BlackShare(const Screenshot& shot) {
  long black = 0;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.Pixel(x, y) == std::array<std::uint8_t, 3>{0, 0, 0}) ++black;
  return static_cast<double>(black) / (static_cast<double>(shot.Width) * shot.Height);
}

class PackageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work = new fs::path(fs::temp_directory_path() / ("qv-package-" + std::to_string(getpid())));
    fs::create_directories(*work / "root");
    RunShell("cd '" QV_BUILD_DIR "' && cpack -G DEB -B '" + work->string() + "'");
    for (const auto& entry : fs::directory_iterator(*work))
      if (entry.path().extension() == ".deb") *deb = entry.path();
    if (!deb->empty()) RunShell("dpkg-deb -x '" + deb->string() + "' '" + (*work / "root").string() + "'");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*work, ignored);
    delete work;
  }

  static fs::path Root() { return *work / "root"; }
  // A file of the package below its prefix (/usr or /usr/local).
  static fs::path Installed(const std::string& relative) {
    return Root() / (QV_PACKAGE_PREFIX + 1) / relative;
  }
  // The default hive: /etc for the /usr prefix, <prefix>/etc otherwise.
  static fs::path DefaultHive() {
    std::string etc = QV_PACKAGE_ETC;
    if (etc[0] == '/') etc.erase(0, 1);
    return Root() / etc / "xdg/quindle/user.reg";
  }

  static fs::path* work;
  static fs::path* deb;
};
fs::path* PackageTest::work = nullptr;
fs::path* PackageTest::deb = new fs::path;

TEST_F(PackageTest, HoldsWhatTheHostsAndTheDesktopLookFor) {
  ASSERT_FALSE(deb->empty()) << "no package was made";
  for (const char* file :
       {"bin/quorlune", "share/xscreensaver/config/quorlune.xml",
        "share/applications/screensavers/quindle-vorlune.desktop",
        "share/applications/quindle-vorlune-settings.desktop", "share/man/man6/quorlune.6.gz",
        "share/doc/quindle-vorlune/copyright", "share/doc/quindle-vorlune/changelog.gz",
        "share/quindle-vorlune/harbour-night.jpg", "bin/quorlune-add-to-xscreensaver"})
    EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
  EXPECT_TRUE(fs::is_regular_file(DefaultHive()));
  // XScreenSaver's folder of savers: a link that reaches the program.
  const fs::path hack = Installed("libexec/xscreensaver/quorlune");
  EXPECT_TRUE(fs::is_symlink(hack));
  EXPECT_TRUE(fs::equivalent(hack, Installed("bin/quorlune")));

  // The XScreenSaver entry uses only the names its settings dialog reads.
  RunShell("xmllint --noout --dtdvalid '" QV_SOURCE_DIR "/tests/hosts/xscreensaver-config.dtd' '" +
      (Installed("share/xscreensaver/config/quorlune.xml")).string() + "'");
  const std::string xml = ReadText(Installed("share/xscreensaver/config/quorlune.xml"));
  EXPECT_NE(xml.find("name=\"quorlune\" _label=\"Quindle Vorlune Screen Saver\""), std::string::npos);
  EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);

  // MATE lists the savers of its menu of screen savers: an entry of
  // category Screensaver, shown in MATE only (as Debian's own are written),
  // never hidden.
  const fs::path saverEntry = Installed("share/applications/screensavers/quindle-vorlune.desktop");
  const std::string saver = ReadText(saverEntry);
  EXPECT_NE(saver.find("Categories=Screensaver;"), std::string::npos);
  EXPECT_NE(saver.find("OnlyShowIn=MATE;"), std::string::npos);
  EXPECT_EQ(saver.find("NoDisplay"), std::string::npos);
  EXPECT_NE(saver.find("Exec=quorlune --root"), std::string::npos);
  if (access("/usr/bin/desktop-file-validate", X_OK) == 0) {
    for (const fs::path& entry :
         {saverEntry, Installed("share/applications/quindle-vorlune-settings.desktop")}) {
      const std::string report = RunShell("desktop-file-validate '" + entry.string() + "'");
      EXPECT_EQ(report.find("error:"), std::string::npos) << report;
    }
  }
  const std::string settings =
      ReadText(Installed("share/applications/quindle-vorlune-settings.desktop"));
  EXPECT_NE(settings.find("Exec=quorlune /c"), std::string::npos);
  EXPECT_NE(settings.find("Settings;"), std::string::npos);

  // Its libraries are declared, and nothing of the build or the tests ships.
  const std::string depends = RunShell("dpkg-deb -f '" + deb->string() + "' Depends");
  for (const char* library : {"libfltk1.3", "libjpeg62-turbo", "libpng16-16", "libx11-6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  const std::string contents = RunShell("dpkg-deb -c '" + deb->string() + "'");
  for (const char* stray : {"_test", "bench", "qv-picgen", "/work/"})
    EXPECT_EQ(contents.find(stray), std::string::npos) << stray << " in\n" << contents;
}

// A user who never ran the program: the unpacked program finds its default
// settings and its pictures and shows one, never the no-photos text, and
// leaves the default settings as they were.
TEST_F(PackageTest, ANewUserSeesAShippedPicture) {
  ASSERT_FALSE(deb->empty()) << "no package was made";
  const std::string defaults = ReadText(DefaultHive());
  XServer server(640, 400);
  XDisplay display(server.DisplayName());
  // Empty: no settings, no list, and no system-wide defaults but the
  // package's own, which the program finds beside itself.
  ShowHome home;
  auto env = home.Environment();
  env["DISPLAY"] = server.DisplayName();
  const std::string program = (Installed("bin/quorlune")).string();

  // Full screen, as the user starts it (started again while another show
  // of this user holds the instance guard).
  XWindow window = 0;
  auto show = StartShowWithWindow(
      display,
      [&] { return std::make_unique<Process>(program, std::vector<std::string>{"/s"}, env); },
      window, 120s);
  ASSERT_NE(window, 0u) << show->Output();
  EXPECT_TRUE(WaitUntil([&] { return BlackShare(display.Capture()) < 0.1; }, 60s))
      << "no picture on the screen; black share " << BlackShare(display.Capture()) << "\n"
      << show->Output();
  show.reset();

  // Under a host, started through XScreenSaver's folder of savers.
  HostWindow host(server.DisplayName(), 0, 0, 320, 200, 0);
  host.Map();
  env["XSCREENSAVER_WINDOW"] = HexId(host.Id());
  auto hosted = std::make_unique<Process>((Installed("libexec/xscreensaver/quorlune")).string(),
                                          std::vector<std::string>{"--root"}, env);
  EXPECT_TRUE(
      WaitUntil([&] { return BlackShare(display.Capture(host.X(), host.Y(), 320, 200)) < 0.1; }, 60s))
      << hosted->Output();
  hosted.reset();

  EXPECT_EQ(ReadText(DefaultHive()), defaults);
}

// Debian's own check of a package finds no error and none of the warnings
// a maintainer fixes.
TEST_F(PackageTest, PassesLintian) {
  ASSERT_FALSE(deb->empty()) << "no package was made";
  if (access("/usr/bin/lintian", X_OK) != 0) GTEST_SKIP() << "lintian is not installed";
  // Root may run lintian; it says so, which is no finding of the package.
  const std::string report =
      RunShell("lintian --allow-root --tag-display-limit 0 '" + deb->string() + "' || true");
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line))
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}

// The installed program honours no switch meant for tests: the system
// folder named in QV_SYSTEM_FOLDER, which the build tree's program loads its
// password library from, is not where the installed one looks. A library
// there that refuses every password keeps the build tree's show open on a
// key; the installed show closes, its system folder having none.
TEST_F(PackageTest, TheInstalledProgramIgnoresTestSwitches) {
  ASSERT_FALSE(deb->empty()) << "no package was made";
  XServer server(320, 200);
  XDisplay display(server.DisplayName());
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "installed" : "build tree");
    ShowHome home;
    home.WriteSettings({{"ShowQuindleInfo", "False"}},
                       "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                       "\"ScreenSaveUsePassword\"=dword:00000001\r\n\r\n");
    const std::string log = home.Root() + "/verify.log";
    auto env = home.Environment();
    env["DISPLAY"] = server.DisplayName();
    env["QV_SYSTEM_FOLDER"] = QV_TEST_SYSTEM_DIR "no/";
    env["QV_TEST_VERIFY_LOG"] = log;
    const std::string program =
        installed ? Installed("bin/quorlune").string() : std::string(QV_BUILD_DIR "/bin/quorlune");
    XWindow window = 0;
    auto show = StartShowWithWindow(
        display,
        [&] { return std::make_unique<Process>(program, std::vector<std::string>{"/s"}, env); },
        window, 120s);
    ASSERT_NE(window, 0u) << show->Output();
    display.Key("x");
    if (installed) {
      EXPECT_EQ(show->WaitForExit(30s), 0) << show->Output();
      EXPECT_FALSE(fs::exists(log)) << "the installed show asked the test's library";
    } else {
      EXPECT_TRUE(WaitUntil([&] { return fs::exists(log); }, 30s)) << "the library was not asked";
      EXPECT_TRUE(show->Running()) << "a refused password closed the show";
    }
  }
}

// The installed program has no code that reads such a switch at all, not even
// the switch's name; the build tree's has.
TEST_F(PackageTest, TheInstalledProgramHoldsNoTestSwitch) {
  ASSERT_FALSE(deb->empty()) << "no package was made";
  for (const char* name :
       {"QV_SYSTEM_FOLDER", "QV_CLOCK_OFFSET_MS", "QV_FRAME_EVERY_UPDATE", "QV_NO_PRESENT"}) {
    EXPECT_NE(ReadText(QV_BUILD_DIR "/bin/quorlune").find(name), std::string::npos) << name;
    EXPECT_EQ(ReadText(Installed("bin/quorlune")).find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace qv::test
