// The harness itself: processes end and report their status, a private X
// server has the size asked for, and screenshots and window queries read
// what a client drew.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Registry.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/TempEnv.h"
#include "support/TestFolders.h"
#include "support/XServer.h"
// Xlib last: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace qv::test {
namespace {

TEST(ProcessTest, ReportsExitCodeOutputAndEnvironment) {
  Process child("/bin/sh", {"-c", "echo \"$QV_PROBE\"; exit 7"}, {{"QV_PROBE", "hello"}});
  EXPECT_EQ(child.WaitForExit(10s), 7);
  EXPECT_EQ(child.Output(), "hello\n");
  EXPECT_FALSE(child.EndedBySignal());
}

TEST(ProcessTest, KillEndsARunningProcess) {
  Process child("sleep", {"60"});
  EXPECT_TRUE(child.Running());
  EXPECT_FALSE(child.WaitForExit(50ms));
  child.Kill(SIGKILL);
  EXPECT_EQ(child.WaitForExit(10s), 128 + SIGKILL);
  EXPECT_TRUE(child.EndedBySignal());
}

TEST(ProcessTest, MissingProgramThrows) {
  EXPECT_THROW(Process("/nonexistent/program", {}), std::runtime_error);
}

// A client window with a title, a pid and one colour, drawn on a private
// server, is found and captured as drawn.
TEST(XServerTest, FindsAndCapturesAClientWindow) {
  for (bool shm : {true, false}) {
    SCOPED_TRACE(shm ? "with MIT-SHM" : "without MIT-SHM");
    XServer server(320, 200, shm);
    XDisplay display(server.DisplayName());
    EXPECT_EQ(display.Width(), 320);
    EXPECT_EQ(display.Height(), 200);
    EXPECT_EQ(display.HasShm(), shm);

    Display* client = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(client, nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00FF8000;  // R 255, G 128, B 0 on a 24-bit TrueColor visual
    Window window =
        XCreateWindow(client, DefaultRootWindow(client), 10, 20, 100, 50, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(client, window, "harness probe");
    long pid = 4242;
    XChangeProperty(client, window, XInternAtom(client, "_NET_WM_PID", False), 6 /*CARDINAL*/, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(client, window);
    XSync(client, False);

    auto found = display.WaitForWindow({.Title = "harness probe", .Pid = 4242}, 10s);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, window);
    EXPECT_TRUE(display.FindWindows({.Title = "harness probe", .Pid = 4243}).empty());
    EXPECT_EQ(display.Geometry(window), (WindowGeometry{10, 20, 100, 50}));
    EXPECT_TRUE(display.OverrideRedirect(window));
    EXPECT_TRUE(display.Viewable(window));

    Screenshot shot = display.Capture();
    auto inside = shot.Pixel(10, 20);
    EXPECT_EQ(inside, (std::array<std::uint8_t, 3>{255, 128, 0}));
    EXPECT_EQ(shot.Pixel(109, 69), inside);
    EXPECT_NE(shot.Pixel(110, 70), inside);

    XDestroyWindow(client, window);
    XCloseDisplay(client);
    EXPECT_TRUE(display.FindWindows({.Title = "harness probe"}).empty());
    EXPECT_EQ(display.Title(window), "");  // a vanished window gives empty answers
  }
}

// CTest runs every test beside system-wide defaults of other values
// (tests/CMakeLists.txt); each test program sets its own folders before its
// tests run, so those defaults stay unseen, while they would be read if it
// did not.
TEST(TestWorldTest, TheMachinesFoldersAreHidden) {
  const auto outer = OuterEnvironment("XDG_CONFIG_DIRS");
  if (!outer || *outer != QV_FOREIGN_DEFAULTS "/config")
    GTEST_SKIP() << "runs under ctest, which sets foreign system-wide defaults";
  ASSERT_TRUE(std::filesystem::exists(*outer + "/quindle/user.reg"));
  const char* key = "Software\\Quindle\\Vorlune Screen Saver";
  for (const auto& [name, folder] : TestFolderEnvironment("")) {
    const char* now = std::getenv(name.c_str());
    ASSERT_NE(now, nullptr) << name;
    EXPECT_NE(std::string(now), OuterEnvironment(name).value_or("")) << name;
  }
  EXPECT_FALSE(TRegistry().KeyExists(key)) << "the program's defaults are read, not the foreign ones";
  TempEnv env;
  EXPECT_FALSE(TRegistry().KeyExists(key));
  env.SetVariable("XDG_CONFIG_DIRS", *outer);
  EXPECT_TRUE(TRegistry().KeyExists(key)) << "the foreign defaults are there to be read";
}

}  // namespace
}  // namespace qv::test
