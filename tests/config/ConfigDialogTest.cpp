// The real "quorlune /c" on a private X server, driven by keys (xdotool):
// what OK stores and what Escape leaves untouched, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "support/Poll.h"
#include "support/Process.h"
#include "support/TempEnv.h"
#include "support/XServer.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = QV_BUILD_DIR "/bin/quorlune";
const std::string kDialogTitle = "Configure Quindle Tickwell Screen Saver";
const std::string kKey = "HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver";

// Another instance of this user on the machine (another test run, another
// engineer's show) would make the dialog end at once: where the system
// allows it, the program runs in a network namespace of its own, where the
// instance lock is private.
bool CanIsolate() {
  static const bool can = [] {
    Process probe("/usr/bin/unshare", {"-rn", "true"}, {});
    return probe.WaitForExit(10s) == 0;
  }();
  return can;
}

struct ConfigDialog : TempEnvTest {
  // Room for the dialog at twice its size (a 192-dpi desktop).
  XServer server{1000, 960};
  XDisplay display{server.DisplayName()};
  std::string hive, list;

  // Puts a stand-in xdg-open first on the dialog's PATH that appends each
  // argument it is given, one a line, to the file whose name it returns.
  std::string UseRecordingOpener() {
    const std::string bin = Env.Root() + "/bin", record = Env.Root() + "/opened";
    fs::create_directories(bin);
    WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record + "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    extraEnv["PATH"] = bin + ":/usr/bin:/bin";
    return record;
  }

  void SetUp() override {
    fs::create_directories(Env.ConfigHome() + "/quindle");
    fs::create_directories(Env.DataHome() + "/Quindle/Vorlune Screen Saver");
    hive = Env.ConfigHome() + "/quindle/user.reg";
    list = Env.DataHome() + "/Quindle/Vorlune Screen Saver/FileList.txt";
  }
  void Write(const std::map<std::string, std::string>& values,
             const std::vector<std::string>& photos) {
    std::string text = "REGEDIT4\r\n\r\n[" + kKey + "]\r\n";
    for (const auto& [name, value] : values) text += "\"" + name + "\"=\"" + value + "\"\r\n";
    WriteFileBytes(hive, text + "\r\n");
    std::string lines;
    for (const auto& p : photos) lines += p + "\r\n";
    WriteFileBytes(list, lines);
  }
  std::string Value(const std::string& name) {
    std::string text = ReadFileBytes(hive);
    std::string prefix = "\"" + name + "\"=\"";
    size_t at = text.find(prefix);
    if (at == std::string::npos) return "<missing>";
    size_t start = at + prefix.size();
    return text.substr(start, text.find('"', start) - start);
  }
  // Starts the dialog and waits for its window; keys then go to it. A box
  // titled firstBox, shown before the dialog, is answered with Enter first.
  std::map<std::string, std::optional<std::string>> extraEnv;
  std::unique_ptr<Process> Start(const std::string& mode = "/c", const std::string& firstBox = "") {
    std::map<std::string, std::optional<std::string>> env{{"DISPLAY", server.DisplayName()}};
    for (const auto& [name, value] : extraEnv) env[name] = value;
    std::unique_ptr<Process> dialog;
    if (CanIsolate())
      dialog = std::make_unique<Process>("/usr/bin/unshare",
                                         std::vector<std::string>{"-rn", kProgram, mode}, env);
    else
      dialog = std::make_unique<Process>(kProgram, std::vector<std::string>{mode}, env);
    if (!firstBox.empty()) Answer(firstBox, "Return");
    auto window = display.WaitForWindow({.Title = kDialogTitle}, 30s);
    EXPECT_TRUE(window) << dialog->Output();
    if (window) dialogWindow = *window;
    if (window) origin = display.Geometry(*window).value_or(WindowGeometry{});
    // The dialog gives its window the focus as it shows, with its list's.
    if (window) {
      EXPECT_TRUE(display.WaitForFocus(*window, 10s)) << "the dialog has no focus";
      // The focus comes as the window maps, before its first paint: wait for
      // the controls to be drawn and at rest, so that a test reads the dialog
      // and never the bare window.
      EXPECT_TRUE(WaitUntil([&] { return !Uniform(CaptureDialog()); }, 10s))
          << "the dialog was not painted";
      EXPECT_TRUE(display.WaitForStillArea(origin.X, origin.Y, origin.Width, origin.Height, 10s))
          << "the dialog did not come to rest";
    }
    return dialog;
  }
  Screenshot CaptureDialog() {
    return display.Capture(origin.X, origin.Y, origin.Width, origin.Height);
  }
  static bool Uniform(const Screenshot& shot) {
    for (size_t i = 3; i < shot.Pixels.size(); ++i)
      if (shot.Pixels[i] != shot.Pixels[i % 3]) return false;
    return true;
  }
  void Key(const std::string& key) { display.Key(key); }
  // A click at the middle of a control of the Image List page, given by its
  // page bounds (the page's client area starts at 14, 97 in the form).
  void ClickOnPage(int left, int top, int width, int height) {
    display.MovePointer(origin.X + 14 + left + width / 2, origin.Y + 97 + top + height / 2);
    display.Click();
  }
  // Waits for a message box of that title and answers it with a key.
  void Answer(const std::string& title, const std::string& key) {
    auto box = display.WaitForWindow({.Title = title}, 20s);
    ASSERT_TRUE(box) << "no \"" << title << "\" box";
    // The box takes the focus, with its first button's, once it is up.
    EXPECT_TRUE(display.WaitForFocus(*box, 10s)) << "the \"" << title << "\" box has no focus";
    display.Key(key);
    EXPECT_TRUE(WaitUntil([&] { return display.FindWindows({.Title = title}).empty(); }, 10s));
  }
  // OK by the pointer (Enter presses whichever button has the focus).
  void ClickOk() {
    display.MovePointer(origin.X + 260 + 43, origin.Y + 410 + 12);
    display.Click();
  }
  // The "Settings" tab (tabs are 100 pixels wide).
  void ShowSettingsPage() {
    const Screenshot imageList = CapturePage();
    display.MovePointer(origin.X + 10 + 150, origin.Y + 75 + 10);
    display.Click();
    EXPECT_TRUE(WaitForPagePainted(imageList)) << "the Settings page did not show";
  }
  // The pages' common area: the client area's first 400 x 270 pixels.
  static constexpr int kPageLeft = 14, kPageTop = 97, kPageWidth = 400, kPageHeight = 270;
  Screenshot CapturePage() {
    return display.Capture(origin.X + kPageLeft, origin.Y + kPageTop, kPageWidth, kPageHeight);
  }
  // Waits for another page than `before` to be painted whole.
  std::optional<Screenshot> WaitForPagePainted(const Screenshot& before) {
    return display.WaitForStillArea(origin.X + kPageLeft, origin.Y + kPageTop, kPageWidth,
                                    kPageHeight, 10s, &before);
  }
  // A click on a drop-down list, which then opens in a window of its own.
  void OpenDropDown(int left, int top, int width, int height) {
    const size_t windows = display.FindWindows({}).size();
    ClickOnPage(left, top, width, height);
    EXPECT_TRUE(WaitUntil([&] { return display.FindWindows({}).size() > windows; }, 10s))
        << "the list did not open";
  }
  WindowGeometry origin;
  XWindow dialogWindow = 0;
  void ExpectEnds(Process& dialog) { EXPECT_EQ(dialog.WaitForExit(20s), 0) << dialog.Output(); }
};

TEST_F(ConfigDialog, OkStoresTheValuesAsTheControlsShowThem) {
  struct Case {
    std::map<std::string, std::string> stored;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {{{"UpdateFrequency", "20000"},
        {"Speed", "0"},
        {"StretchMode", "3"},
        {"DisplayInSequence", "True"},
        {"ShowQuindleInfo", "True"}},
       {{"UpdateFrequency", "10000"},
        {"Speed", "1"},
        {"StretchMode", "-1"},
        {"DisplayInSequence", "True"},
        {"ShowQuindleInfo", "True"}}},
      {{{"UpdateFrequency", "-5"},
        {"Speed", "5000"},
        {"StretchMode", "2"},
        {"DisplayInSequence", "False"},
        {"ShowQuindleInfo", "False"}},
       {{"UpdateFrequency", "0"},
        {"Speed", "1000"},
        {"StretchMode", "2"},
        {"DisplayInSequence", "False"},
        {"ShowQuindleInfo", "False"}}},
      {{{"UpdateFrequency", "0"},
        {"Speed", "250"},
        {"StretchMode", "1"},
        {"DisplayInSequence", "False"},
        {"ShowQuindleInfo", "True"}},
       {{"UpdateFrequency", "0"},
        {"Speed", "250"},
        {"StretchMode", "1"},
        {"DisplayInSequence", "False"},
        {"ShowQuindleInfo", "True"}}},
  };
  const std::vector<std::string> photos = {"/photos/b.jpg", "/photos/a dir/A.png", "/photos/b.jpg"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.at("UpdateFrequency"));
    Write(c.stored, photos);
    auto dialog = Start();
    Key("Return");  // the default button: OK
    ExpectEnds(*dialog);
    for (const auto& [name, value] : c.expected) EXPECT_EQ(Value(name), value) << name;
    EXPECT_EQ(ReadFileBytes(list), "/photos/b.jpg\r\n/photos/a dir/A.png\r\n/photos/b.jpg\r\n");
  }
}

TEST_F(ConfigDialog, EscapeDiscardsEveryChange) {
  Write({{"UpdateFrequency", "20000"},
         {"Speed", "0"},
         {"StretchMode", "3"},
         {"DisplayInSequence", "True"},
         {"ShowQuindleInfo", "True"}},
        {"/photos/one.jpg", "/photos/two.jpg"});
  const std::string hiveBefore = ReadFileBytes(hive), listBefore = ReadFileBytes(list);
  auto dialog = Start();
  // Select the first photo and move it down (in sequence, the move buttons
  // are there), then leave with Escape.
  Key("Down");
  Key("Escape");
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(hive), hiveBefore);
  EXPECT_EQ(ReadFileBytes(list), listBefore);
}

TEST_F(ConfigDialog, MoveButtonsWrapInSequenceAndAreAbsentUnderRandom) {
  const std::vector<std::string> photos = {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"};
  // Random: the buttons are hidden, a click where Move Down would be does
  // nothing.
  Write({{"DisplayInSequence", "False"}}, photos);
  auto dialog = Start();
  Key("End");
  ClickOnPage(328, 136, 87, 25);
  Key("Return");
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), "/p/1.jpg\r\n/p/2.jpg\r\n/p/3.jpg\r\n");

  // In sequence: Move Down on the last entry puts it at the top; Move Up
  // on the first entry (still selected) puts it back at the end.
  Write({{"DisplayInSequence", "True"}}, photos);
  dialog = Start();
  Key("End");
  ClickOnPage(328, 136, 87, 25);
  ClickOk();
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), "/p/3.jpg\r\n/p/1.jpg\r\n/p/2.jpg\r\n");
  dialog = Start();
  Key("Home");
  ClickOnPage(328, 104, 87, 25);
  ClickOk();
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), "/p/1.jpg\r\n/p/2.jpg\r\n/p/3.jpg\r\n");
}

TEST_F(ConfigDialog, RemoveAsksAndOkSavesAnEmptyList) {
  Write({{"DisplayInSequence", "True"}}, {"/p/only one.jpg"});
  auto dialog = Start();
  // Nothing selected: the information box, nothing changes.
  ClickOnPage(328, 240, 87, 25);
  Answer("Information", "Return");
  // Selected: asked (Enter answers Yes), then removed.
  display.MovePointer(origin.X + 14 + 8 + 40, origin.Y + 97 + 8 + 2 + 8);
  display.Click();
  ClickOnPage(328, 240, 87, 25);
  Answer("Confirm", "Return");
  Key("Return");
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), "") << "an empty list is saved empty";
}

TEST_F(ConfigDialog, DefaultAnsweredNoKeepsTheListAndYesThenCancelWritesNothing) {
  Write({{"DisplayInSequence", "True"}, {"Speed", "300"}}, {"/p/mine.jpg"});
  const std::string listBefore = ReadFileBytes(list);
  auto dialog = Start();
  ClickOnPage(328, 8, 87, 25);
  Answer("Confirm", "n");
  ClickOk();
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), listBefore);

  const std::string hiveBefore = ReadFileBytes(hive);  // as OK wrote it
  dialog = Start();
  ClickOnPage(328, 8, 87, 25);
  Answer("Confirm", "Return");  // Yes
  Key("Escape");
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), listBefore);
  EXPECT_EQ(ReadFileBytes(hive), hiveBefore);
}

TEST_F(ConfigDialog, FailedRegistryWriteReportsAndKeepsTheDialogOpen) {
  Write({}, {"/p/a.jpg"});
  const std::string garbage = "REGEDIT4\r\n[" + kKey + "]\r\n\"Speed\"=oops\r\n";
  WriteFileBytes(hive, garbage);
  auto dialog = Start();
  Key("Return");
  // The unparsable hive left the list file unread: kept, when asked.
  Answer("Confirm", "n");
  // The default error report, captioned with the application title.
  Answer("Quindle Tickwell Screen Saver", "Return");
  EXPECT_TRUE(dialog->Running()) << "the dialog stays open";
  EXPECT_EQ(ReadFileBytes(hive), garbage) << "an unparsable hive is never overwritten";
  Key("Escape");
  ExpectEnds(*dialog);
}

TEST_F(ConfigDialog, WebPagesOpenThroughTheShellAndAFailureIsReported) {
  const std::string record = UseRecordingOpener();
  Write({}, {"/p/a.jpg"});
  auto dialog = Start();
  ClickOnPage(8 + 40, 272 - 4, 1, 8);  // "Get more Panoramic photos"
  // The "Settings" tab, then the maker's address on it.
  ShowSettingsPage();
  ClickOnPage(48, 229, 313, 19);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return ReadFileBytes(record).find("vorlune.html\nhttp://www.quindle.example/\n") !=
               std::string::npos;
      },
      10s));
  EXPECT_EQ(ReadFileBytes(record),
            "http://www.quindle.example/other/vorlune.html\nhttp://www.quindle.example/\n");
  Key("Escape");
  ExpectEnds(*dialog);

  // No opener at all: the warning box.
  extraEnv["PATH"] = Env.Root() + "/nowhere";
  dialog = Start();
  ClickOnPage(8 + 40, 272 - 4, 1, 8);
  Answer("Warning", "Return");
  Key("Escape");
  ExpectEnds(*dialog);
}

// The Settings page by pointer and keys: the check box toggled either way,
// and a minutes or speed field emptied (letters are refused) stores 1.
TEST_F(ConfigDialog, SettingsEditedOnThePageAreStored) {
  struct Case {
    const char* name;
    std::string frequency, speed;
    std::function<void(ConfigDialog&)> edit;
    std::string expectedFrequency, expectedSpeed;
  };
  auto emptyField = [](ConfigDialog& t, int left, int top) {
    t.ClickOnPage(left, top, 40, 22);
    t.Key("End");
    for (int i = 0; i < 6; ++i) t.Key("BackSpace");
    t.Key("x");
  };
  const Case cases[] = {
      {"checked", "0", "300", [](ConfigDialog& t) { t.ClickOnPage(16, 22, 30, 17); }, "3", "300"},
      {"unchecked", "7", "300", [](ConfigDialog& t) { t.ClickOnPage(16, 22, 30, 17); }, "0", "300"},
      {"emptied", "7", "300",
       [&](ConfigDialog& t) {
         emptyField(t, 162, 19);
         emptyField(t, 108, 128);
       },
       "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write({{"UpdateFrequency", c.frequency}, {"Speed", c.speed}}, {"/p/a.jpg"});
    auto dialog = Start();
    ShowSettingsPage();
    c.edit(*this);
    ClickOk();
    ExpectEnds(*dialog);
    EXPECT_EQ(Value("UpdateFrequency"), c.expectedFrequency);
    EXPECT_EQ(Value("Speed"), c.expectedSpeed);
  }
}

TEST_F(ConfigDialog, DefaultAnsweredYesThenOkSavesTheShippedPictures) {
  const std::string shipped = QV_BUILD_DIR "/share/quindle-vorlune";
  std::set<std::string> expected;
  const std::set<std::string> pictures = {".jpeg", ".jpg", ".gif", ".bmp", ".png"};
  for (const auto& entry : fs::directory_iterator(shipped))
    if (pictures.count(entry.path().extension().string())) expected.insert(entry.path().string());
  ASSERT_FALSE(expected.empty()) << "no shipped pictures in " << shipped;
  Write({{"DisplayInSequence", "True"}}, {"/p/mine.jpg"});
  auto dialog = Start();
  ClickOnPage(328, 8, 87, 25);
  Answer("Confirm", "Return");  // Yes
  ClickOk();
  ExpectEnds(*dialog);
  std::set<std::string> saved;
  std::string text = ReadFileBytes(list);
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    saved.insert(fs::weakly_canonical(text.substr(at, end - at)).string());
  std::set<std::string> canonical;
  for (const auto& p : expected) canonical.insert(fs::weakly_canonical(p).string());
  EXPECT_EQ(saved, canonical) << text;
}

TEST_F(ConfigDialog, DoubleClickOpensTheSelectedPhotoWithTheDefaultProgram) {
  const std::string record = UseRecordingOpener();
  // The photos exist: the shell opens no missing file.
  const std::string first = Env.Root() + "/first.jpg",
                    second = Env.Root() + "/a dir/second one.jpg";
  fs::create_directories(Env.Root() + "/a dir");
  WriteFileBytes(first, "1");
  WriteFileBytes(second, "2");
  Write({}, {first, second});
  auto dialog = Start();
  // The second row of the list (16-pixel rows below the list's 2-pixel edge).
  display.MovePointer(origin.X + 14 + 8 + 40, origin.Y + 97 + 8 + 2 + 16 + 8);
  Process click("/usr/bin/xdotool", {"click", "--repeat", "2", "--delay", "80", "1"},
                {{"DISPLAY", server.DisplayName()}});
  ASSERT_EQ(click.WaitForExit(20s), 0);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(record) && !ReadFileBytes(record).empty(); }, 10s));
  EXPECT_EQ(ReadFileBytes(record), second + "\n");
  Key("Escape");
  ExpectEnds(*dialog);
}

// The settings are written; the list cannot be (its folder's name is taken
// by a file): the list error box, then the dialog closes.
TEST_F(ConfigDialog, UnwritableListFolderReportsTheListErrorAndCloses) {
  Write({{"Speed", "300"}}, {});
  const std::string folder = fs::path(list).parent_path().string();
  fs::remove_all(folder);
  WriteFileBytes(folder, "not a folder");
  auto dialog = Start();
  ClickOk();
  Answer("Error", "Return");
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(folder), "not a folder");
  EXPECT_EQ(Value("Speed"), "300");
}

// A list file the dialog did not read (no settings key, so it was not
// looked at; or one that failed to load) is replaced only when the user says
// so at OK: "No" saves the settings and keeps the file, "Yes" writes the
// list the dialog shows.
TEST_F(ConfigDialog, OkAsksBeforeReplacingAListItDidNotRead) {
  const std::string three = "/home/ann/a.jpg\r\n/home/ann/b.jpg\r\n/home/ann/c.jpg\r\n";
  WriteFileBytes(list, three);
  auto dialog = Start();
  ClickOk();
  Answer("Confirm", "n");
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), three);
  EXPECT_EQ(Value("Speed"), "1000") << "the settings are saved";

  // Now read: no question, and the file holds the same three photos.
  dialog = Start();
  ClickOk();
  ExpectEnds(*dialog);
  EXPECT_EQ(ReadFileBytes(list), three);

  // Too long to load: the load error, then at OK the question; "Yes"
  // writes the shipped pictures the dialog shows.
  WriteFileBytes(list, std::string(1048577, '\n'));
  dialog = Start("/c", "Error");
  ClickOk();
  Answer("Confirm", "Return");
  ExpectEnds(*dialog);
  const std::string written = ReadFileBytes(list);
  EXPECT_NE(written.find(QV_BUILD_DIR "/share/quindle-vorlune/"), std::string::npos) << written;
  EXPECT_LT(written.size(), 10000u);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// A host's window as a test makes it: a top-level window of the root, or a
// window inside such a container; mapped, gone with the object.
struct TestHostWindow {
  Display* display;
  Window top = 0, given = 0;
  TestHostWindow(const std::string& name, bool insideContainer) {
    display = XOpenDisplay(name.c_str());
    top =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 600, 500, 0, 0, 0x336699);
    given =
        insideContainer ? XCreateSimpleWindow(display, top, 0, 0, 600, 500, 0, 0, 0x336699) : top;
    XMapWindow(display, given);
    XMapWindow(display, top);
    XSync(display, False);
  }
  ~TestHostWindow() {
    XDestroyWindow(display, top);
    XCloseDisplay(display);
  }
  // Whether above lies higher than below among the root's children.
  bool IsAbove(Window above, Window below) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int a = -1, b = -1;
    for (unsigned i = 0; i < count; ++i) {
      if (children[i] == above) a = static_cast<int>(i);
      if (children[i] == below) b = static_cast<int>(i);
    }
    if (children) XFree(children);
    return a >= 0 && b >= 0 && a > b;
  }
  Window TransientFor(Window window) {
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) ? owner : 0;
  }
};

// "/c:<id>": the dialog is shown above the host's top-level window and
// marked transient for it (a window manager keeps it above from then on);
// when it ends the host's window has the keyboard focus. A window inside a
// container stands for its container; a top-level one for itself.
TEST_F(ConfigDialog, HostWindowStaysBelowTheDialogAndGetsTheFocusBack) {
  for (bool insideContainer : {true, false}) {
    SCOPED_TRACE(insideContainer ? "inside a container" : "top-level");
    Write({}, {"/p/a.jpg"});
    TestHostWindow host(server.DisplayName(), insideContainer);
    auto dialog = Start("/c:" + std::to_string(host.given));
    ASSERT_NE(dialogWindow, 0u);
    EXPECT_TRUE(WaitUntil([&] { return host.TransientFor(dialogWindow) == host.top; }, 10s));
    EXPECT_TRUE(host.IsAbove(dialogWindow, host.top));
    Key("Escape");
    ExpectEnds(*dialog);
    EXPECT_TRUE(WaitUntil([&] { return display.FocusWindow() == host.top; }, 10s))
        << display.FocusWindow();
  }
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// Add through the real file chooser: three pictures chosen at once come in
// the chooser's order; one that differs from a listed entry only in letter
// case is asked about by its file name (Yes appends it, No skips it) and
// the others are added either way.
TEST_F(ConfigDialog, AddThroughTheFileChooserAsksAboutADuplicateByName) {
  const std::string folder = Env.Root() + "/pics";
  fs::create_directories(folder);
  for (const char* name : {"a.jpg", "b.jpg", "c.png"}) WriteFileBytes(folder + "/" + name, "x");
  const std::string listed = folder + "/B.JPG";
  struct Case {
    const char* answer;
    std::string expected;
  };
  const Case cases[] = {
      {"Return",
       listed + "\r\n" + folder + "/a.jpg\r\n" + folder + "/b.jpg\r\n" + folder + "/c.png\r\n"},
      {"n", listed + "\r\n" + folder + "/a.jpg\r\n" + folder + "/c.png\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Write({}, {listed});
    auto dialog = Start();
    ClickOnPage(328, 208, 87, 25);
    auto chooser = display.WaitForWindow({.Title = "Open"}, 30s);
    ASSERT_TRUE(chooser) << dialog->Output();
    auto xdotool = [&](const std::vector<std::string>& args) {
      Process run("/usr/bin/xdotool", args, {{"DISPLAY", server.DisplayName()}});
      return run.WaitForExit(20s) == 0;
    };
    // The chooser may drop the first keys while it settles: the folder is
    // typed again until choosing every file in it closes the chooser.
    bool chosen = false;
    // Each step waits for the chooser to have painted what the keys did.
    auto settled = [&] {
      const auto frame = display.Geometry(*chooser);
      if (!frame) return;
      // The part of it on the screen.
      const int left = std::max(frame->X, 0), top = std::max(frame->Y, 0);
      const int right = std::min(frame->X + frame->Width, display.Width());
      const int bottom = std::min(frame->Y + frame->Height, display.Height());
      if (right > left && bottom > top)
        display.WaitForStillArea(left, top, right - left, bottom - top, 5s);
    };
    for (int attempt = 0; attempt < 8 && !chosen; ++attempt) {
      xdotool({"windowfocus", std::to_string(*chooser)});
      display.WaitForFocus(*chooser, 5s);
      Key("ctrl+l");
      settled();
      Key("ctrl+a");
      Key("BackSpace");
      xdotool({"type", "--delay", "40", folder + "/"});
      settled();
      Key("Return");
      settled();
      xdotool({"mousemove", std::to_string(display.Geometry(*chooser)->X + 300),
               std::to_string(display.Geometry(*chooser)->Y + 135), "click", "1"});
      Key("ctrl+a");
      Key("Return");
      chosen = WaitUntil([&] { return !display.Viewable(*chooser); }, 3s);
    }
    ASSERT_TRUE(chosen) << "the chooser did not take the files";
    Answer("Confirm", c.answer);
    ClickOk();
    ExpectEnds(*dialog);
    EXPECT_EQ(ReadFileBytes(list), c.expected);
    EXPECT_FALSE(fs::exists(Env.Home() + "/.fltk"));
  }
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

bool IsOneColour(const Screenshot& shot) {
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.Pixel(x, y) != shot.Pixel(0, 0)) return false;
  return true;
}

// What the dialog shows after an interaction is what it shows when it is
// painted whole: a control that repaints itself never leaves the others
// blank. The pointer stays off the dialog while the screen is read, so no
// hint window appears.
TEST_F(ConfigDialog, ScreenAfterAnInteractionEqualsAWholeRepaint) {
  struct Case {
    const char* name;
    std::function<void(ConfigDialog&)> interact;
  };
  auto tabs = [](int count) {
    return [count](ConfigDialog& t) {
      for (int i = 0; i < count; ++i) t.Key("Tab");
    };
  };
  auto onSettings = [](std::function<void(ConfigDialog&)> then) {
    return [then](ConfigDialog& t) {
      t.ShowSettingsPage();
      then(t);
    };
  };
  const Case cases[] = {
      {"Image List, Tab once", tabs(1)},
      {"Image List, Tab three times", tabs(3)},
      {"Image List, Tab around", tabs(9)},
      {"Image List, a photo selected", [](ConfigDialog& t) { t.Key("Down"); }},
      {"Settings, Tab twice", onSettings(tabs(2))},
      {"Settings, Tab around", onSettings(tabs(9))},
      {"Settings, drop-down list opened and closed", onSettings([](ConfigDialog& t) {
         t.OpenDropDown(108, 56, 145, 21);
         t.Key("Escape");
       })},
      {"Settings, another order chosen from the list", onSettings([](ConfigDialog& t) {
         t.OpenDropDown(108, 92, 145, 21);
         t.Key("Down");
         t.Key("Return");
       })},
      {"Settings, number typed and left", onSettings([](ConfigDialog& t) {
         t.ClickOnPage(108, 128, 40, 22);
         t.Key("End");
         t.Key("BackSpace");
         t.Key("7");
         t.Key("Tab");
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write({{"UpdateFrequency", "5"}, {"DisplayInSequence", "True"}},
          {"/p/first.jpg", "/p/second.jpg"});
    auto dialog = Start();
    // Found by window managers by its own class, not the toolkit's.
    EXPECT_EQ(display.WindowClass(dialogWindow),
              (std::array<std::string, 2>{"quorlune", "Quorlune"}));
    c.interact(*this);
    display.MovePointer(1, 1);
    const auto painted =
        display.WaitForStillArea(origin.X, origin.Y, origin.Width, origin.Height, 10s);
    ASSERT_TRUE(painted) << "the dialog kept changing";
    const Screenshot& after = *painted;
    // A whole repaint: every window of the screen is exposed.
    Process refresh("/usr/bin/xrefresh", {}, {{"DISPLAY", server.DisplayName()}});
    ASSERT_EQ(refresh.WaitForExit(20s), 0);
    // The server has filled the dialog with its background colour; its own
    // painting follows, unless it has begun already.
    const Screenshot cleared = display.Capture(origin.X, origin.Y, origin.Width, origin.Height);
    const auto repainted =
        display.WaitForStillArea(origin.X, origin.Y, origin.Width, origin.Height, 10s,
                                 IsOneColour(cleared) ? &cleared : nullptr);
    ASSERT_TRUE(repainted) << "the dialog was not painted again";
    const Screenshot& whole = *repainted;
    int differing = 0;
    for (size_t i = 0; i < after.Pixels.size(); ++i)
      differing += after.Pixels[i] != whole.Pixels[i];
    EXPECT_EQ(differing, 0) << "colour values that differ from the whole repaint";
    Key("Escape");
    ExpectEnds(*dialog);
    // Nothing of the toolkit's own (its preferences) is left in the home.
    EXPECT_FALSE(fs::exists(Env.Home() + "/.fltk"));
  }
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// The Help page, the first time a new dialog shows it: each line of the
// help text on a row of its own (none wrapped, as they all fit) and no
// scroll bar, as all of them fit in the memo.
TEST_F(ConfigDialog, HelpPageIsLaidOutWhenFirstShown) {
  Write({}, {"/p/a.jpg"});
  auto dialog = Start();
  // The memo: 409 x 278 at 8, 12 on the page, whose client area starts at
  // 14, 97 in the form.
  const int left = origin.X + 14 + 8, top = origin.Y + 97 + 12, width = 409, height = 278;
  const Screenshot imageList = display.Capture(left, top, width, height);
  display.MovePointer(origin.X + 10 + 250, origin.Y + 75 + 10);  // the "Help" tab
  display.Click();
  display.MovePointer(1, 1);
  const auto shown = display.WaitForStillArea(left, top, width, height, 10s, &imageList);
  ASSERT_TRUE(shown) << "the Help page did not show";
  const Screenshot& memo = *shown;
  const auto background = memo.Pixel(width - 1, height / 2);
  auto inked = [&](int y, int fromX, int toX) {
    for (int x = fromX; x < toX; ++x)
      if (memo.Pixel(x, y) != background) return true;
    return false;
  };
  int scrollBarRows = 0;
  // (A scroll bar is 16 pixels wide; the longest line ends about 10 pixels
  // before the edge.)
  for (int y = 0; y < height; ++y) scrollBarRows += inked(y, width - 6, width);
  EXPECT_EQ(scrollBarRows, 0) << "a scroll bar at the memo's right edge";
  // Rows of text: runs of rows with ink. The help has 11 lines with text.
  int textRows = 0;
  for (int y = 0; y < height; ++y)
    if (inked(y, 0, width - 6) && (y == 0 || !inked(y - 1, 0, width - 6))) ++textRows;
  EXPECT_EQ(textRows, 11) << "lines wrapped or cut off";
  Key("Escape");
  ExpectEnds(*dialog);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// On a desktop of 192 dots per inch (Xft.dpi, as desktops set it for a
// scale of 200 %) the dialog is twice as large with the same layout: OK
// lies at twice its place, and a click there stores the settings.
TEST_F(ConfigDialog, ScalesWithTheDesktopsResolution) {
  Process xrdb("/bin/sh", {"-c", "echo 'Xft.dpi: 192' | xrdb -nocpp -merge"},
               {{"DISPLAY", server.DisplayName()}});
  ASSERT_EQ(xrdb.WaitForExit(20s), 0) << xrdb.Output();
  Write({}, {"/p/a.jpg"});  // OK writes every value
  auto dialog = Start();
  ASSERT_EQ(origin.Width, 2 * 455);
  ASSERT_EQ(origin.Height, 2 * 445);
  // The OK glyph's green check mark lies in the button's left half.
  const Screenshot ok = display.Capture(origin.X + 2 * 260, origin.Y + 2 * 410, 2 * 87, 2 * 24);
  int green = 0;
  for (int y = 0; y < ok.Height; ++y)
    for (int x = 0; x < ok.Width / 2; ++x) {
      const auto p = ok.Pixel(x, y);
      green += p[1] > 100 && p[0] < 60 && p[2] < 60;
    }
  EXPECT_GE(green, 4 * 10) << "the glyph, twice as large";
  display.MovePointer(origin.X + 2 * (260 + 43), origin.Y + 2 * (410 + 12));
  display.Click();
  ExpectEnds(*dialog);
  EXPECT_NE(Value("DisplayInSequence"), "<missing>") << "OK was not pressed";
}

}  // namespace
}  // namespace qv::test
