// The display window in this process, on the test command's X server: what
// the screen cannot show (box texts, the cursor display count, the label's
// texts, the stored settings), with the form's handlers driven directly or
// through its own ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ShowFixture.h"
#include "display/MainFrm.h"
#include "platform/core/Registry.h"
#include "platform/core/System.h"
#include "platform/picture/PictureSource.h"
#include "saver/RunState.h"
#include "support/MessageBoxRecorder.h"
#include "support/Poll.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::TestPicture;

class MainFormTest : public test::TempEnvTest {
 protected:
  void SetUp() override {
    SaverMode = smSaver;
    pictures = Env.Root() + "/pictures";
    fs::create_directories(pictures);
    fs::create_directories(Env.Root() + "/system");
    SetSystemFolderForTesting(Env.Root() + "/system");
  }

  void TearDown() override {
    recorder.reset();
    application.reset();
    SetSystemFolderForTesting("");
    SaverMode = smConfigure;
  }

  std::string Picture(const std::string& name, const TestPicture& picture) {
    const std::string path = pictures + "/" + name;
    picture.WriteBmp(path);
    return path;
  }

  void Settings(const std::map<std::string, std::string>& values,
                const std::vector<std::string>& list, const std::string& extra = "") {
    std::map<std::string, std::string> all = {{"ShowQuindleInfo", "False"},
                                              {"DisplayInSequence", "True"},
                                              {"UpdateFrequency", "0"},
                                              {"StretchMode", "0"},
                                              {"Speed", "1000"}};
    for (const auto& [name, value] : values) all[name] = value;
    std::string text =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n";
    for (const auto& [name, value] : all) text += "\"" + name + "\"=\"" + value + "\"\r\n";
    fs::create_directories(Env.ConfigHome() + "/quindle");
    fs::create_directories(Env.DataHome() + "/Quindle/Vorlune Screen Saver");
    test::WriteFileBytes(Env.ConfigHome() + "/quindle/user.reg", text + "\r\n" + extra);
    std::string listText;
    for (const auto& path : list) listText += path + "\r\n";
    test::WriteFileBytes(Env.DataHome() + "/Quindle/Vorlune Screen Saver/FileList.txt", listText);
  }

  // The application, the form, and a recorder that takes the boxes.
  void CreateForm(bool show = true) {
    application = std::make_unique<TApplication>();
    recorder = std::make_unique<test::MessageBoxRecorder>();
    application->CreateForm(form);
    if (show) form->Show();
  }

  bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    return test::WaitUntil(
        [&] {
          application->ProcessMessages();
          return condition();
        },
        timeout, 1ms);
  }

  void Press(std::uint16_t key) { form->FormKeyDown(form, key, 0); }

  int CursorCount() {
    ShowCursor(false);
    return ShowCursor(true);
  }

  std::string pictures;
  std::unique_ptr<TApplication> application;
  std::unique_ptr<test::MessageBoxRecorder> recorder;
  TMainForm* form = nullptr;
};

TEST_F(MainFormTest, CreationSetsUpTheShow) {
  Settings({{"ShowQuindleInfo", "True"}}, {});
  CreateForm(false);
  const TRect desktop = VirtualScreenRect();
  EXPECT_EQ(form->Left(), desktop.Left);
  EXPECT_EQ(form->Top(), desktop.Top);
  EXPECT_EQ(form->Width(), desktop.Right - desktop.Left);
  EXPECT_EQ(form->Height(), desktop.Bottom - desktop.Top);
  EXPECT_EQ(form->Caption, "Quindle Vorlune Screen Saver");
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);
  EXPECT_EQ(form->FormStyle(), TFormStyle::fsStayOnTop);
  EXPECT_FALSE(form->tmrDraw->Enabled());
  EXPECT_EQ(form->tmrDraw->Tag, 0);
  EXPECT_FALSE(form->ImageEnView1->Visible());
  EXPECT_TRUE(form->Label1->Visible());
  EXPECT_EQ(form->Label1->Caption(),
            "Vorlune Screen Saver\r\n\r\nfrom Quindle Software\r\n\r\nwww.quindle.example");
  EXPECT_EQ(form->Label1->Font(), (TFont{"Tahoma", 32, true, 7061223}));
  EXPECT_EQ(form->Label1->Width(), form->ClientWidth());
  EXPECT_EQ(form->Label1->Height(), form->ClientHeight());
  EXPECT_EQ(form->ImageEnView1->Width(), form->ClientWidth());
}

TEST_F(MainFormTest, LabelHiddenWhenInformationIsOff) {
  Settings({{"ShowQuindleInfo", "False"}}, {});
  CreateForm(false);
  EXPECT_FALSE(form->Label1->Visible());
}

TEST_F(MainFormTest, FirstShowStartsTheTimerOnce) {
  Settings({{"Speed", "1"}}, {Picture("a.bmp", {300, 100, 1})});
  CreateForm();
  EXPECT_TRUE(form->tmrDraw->Enabled());
  EXPECT_EQ(form->tmrDraw->Interval(), 5u);
  ASSERT_TRUE(RunUntil([&] { return form->ImageEnView1->Visible(); }));
  EXPECT_EQ(form->tmrDraw->Interval(), 1000u);  // speed 1, after the first tick
  form->Hide();
  form->Show();
  EXPECT_EQ(form->tmrDraw->Interval(), 1000u) << "a second show must not restart the timer";
}

// The tick that prepares a picture also copies its first frame: when the
// view appears, its bitmap already holds column 0 (the next tick is a
// second away).
TEST_F(MainFormTest, FirstFrameInThePreparingTick) {
  const TestPicture picture{300, 100, 1};
  Settings({{"Speed", "1"}}, {Picture("a.bmp", picture)});
  CreateForm();
  ASSERT_TRUE(RunUntil([&] { return form->ImageEnView1->Visible(); }));
  const TIEBitmap& frame = form->ImageEnView1->IEBitmap();
  const int top = (form->ClientHeight() - picture.Height) / 2;
  for (int x : {0, 1, 150, 299}) {
    const std::uint8_t* p = frame.ScanLine(top + 10) + 3 * x;
    EXPECT_EQ((std::array<std::uint8_t, 3>{p[0], p[1], p[2]}), picture.Pixel(x, 10)) << x;
  }
}

// The screen, read back between two turns of the loop, shows exactly the
// picture at a position the show made for a refresh within the last
// refresh period of the display (60 Hz on a virtual framebuffer). The
// bitmap holds the position for the moment its frame will be shown
// (NextFrameTime), so each position is recorded with that moment. The
// slack is one more period and a little: the server takes the program's
// frame and the test's read from two connections, and on a busy machine it
// may serve the read first; and the program cannot make a frame while the
// test reads the screen, so the time the last read took is added too.
TEST_F(MainFormTest, ScreenShowsAPositionOfTheLastRefreshPeriod) {
  const TRect desktop = VirtualScreenRect();
  const int W = desktop.Right - desktop.Left, H = desktop.Bottom - desktop.Top;
  // Column-coded pictures hold 4096 columns.
  if (W + 2500 > 4096) GTEST_SKIP() << "screen too wide for the coded picture";
  const TestPicture picture{W + 2500, H, 1};
  const auto kPeriod = std::chrono::microseconds(1'000'000 / 60);
  const auto kSlack = kPeriod + std::chrono::milliseconds(static_cast<int>(5 * test::TimeoutScale()));
  struct Case {
    int speed;
    bool slow;  // ticks further apart than refreshes
  } const cases[] = {{1000, false}, {801, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Speed " + std::to_string(c.speed));
    Settings({{"Speed", std::to_string(c.speed)}}, {Picture("a.bmp", picture)});
    CreateForm();
    test::XDisplay screen;
    // The position the view's bitmap holds, the latest tick's: the window
    // of the picture it stands for (reading its pixels would make the copy
    // and change how the next frame goes).
    const TIEBitmap::Impl& frame = form->ImageEnView1->IEBitmap().Internals();
    auto latest = [&]() -> int { return frame.windowSource ? frame.windowX : -1; };
    // Until the window is on the screen (mapped and exposed).
    ASSERT_TRUE(RunUntil([&] {
      return latest() >= 0 && test::DecodeColumn(screen.Capture(0, H / 2, 1, 1).Pixel(0, 0));
    }));

    using Clock = std::chrono::steady_clock;
    // (the moment its frame is for, the position), in order
    std::vector<std::pair<Clock::time_point, int>> held;
    int shots = 0, moves = 0, lastShown = -1;
    Clock::duration reading{};
    const auto end = Clock::now() + (c.slow ? 1200ms : 1500ms);
    while (Clock::now() < end && !HasFailure()) {
      const auto slice = Clock::now() + std::chrono::milliseconds(1 + shots % 7);
      while (Clock::now() < slice) application->ProcessMessages();
      const int now = latest();
      held.emplace_back(Clock::time_point(std::chrono::microseconds(
                            form->ImageEnView1->NextFrameTime())),
                        now);
      const auto readStart = Clock::now();
      const test::Screenshot shot = screen.Capture(0, 0, W, H);
      const auto shown = test::DecodeColumn(shot.Pixel(0, H / 2));
      ASSERT_TRUE(shown.has_value()) << "no picture on the screen";
      ++shots;
      if (shown->X != lastShown) ++moves;
      lastShown = shown->X;
      EXPECT_EQ(test::MaxDifference(
                    shot, test::ExpectedFrame(picture, test::Stretch::None, W, H, shown->X)),
                0)
          << "not one whole frame at position " << shown->X;
      // The pan only moves forward here (the picture is wider than the
      // span can cover): a position older than the last period is below
      // what the bitmap held a period (and the slack) ago.
      EXPECT_LE(shown->X, now);
      const auto periodAgo = readStart - kPeriod - kSlack - reading;
      reading = Clock::now() - readStart;
      for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (it->first <= periodAgo) {
          EXPECT_GE(shown->X, it->second) << "the screen is more than a refresh behind";
          break;
        }
    }
    EXPECT_GE(moves, 3) << "the show did not move on the screen";
    EXPECT_TRUE(form->ImageEnView1->UsesServerPicture());
    // The virtual framebuffer has the Present extension: the frames went to
    // its refreshes, unless the test switch turned the extension off (the
    // test runs that way too, for a server without it).
    EXPECT_EQ(form->ImageEnView1->TimedByDisplay(), std::getenv("QV_NO_PRESENT") == nullptr);
    form = nullptr;
    recorder.reset();
    application.reset();
  }
}

TEST_F(MainFormTest, ProgressTextAndPreparedPicture) {
  Settings({{"StretchMode", "2"}}, {Picture("a.bmp", {600, 80, 1, TestPicture::Pattern::Ramp})});
  CreateForm();
  ASSERT_TRUE(RunUntil([&] { return form->ImageEnView1->Visible(); }));
  EXPECT_FALSE(form->Label1->Visible());
  // The last progress text stays on the hidden label.
  EXPECT_EQ(form->Label1->Caption(), StartupCaption() + "\r\n\r\n\r\nPreparing - 100%");
  form->ImageEnProc1Progress(nullptr, 3);
  EXPECT_EQ(form->Label1->Caption(),
            "Vorlune Screen Saver\r\n\r\nfrom Quindle Software\r\n\r\nwww.quindle.example"
            "\r\n\r\n\r\nPreparing - 3%");
  EXPECT_EQ(Screen->Cursor(), TCursor::crDefault);
}

TEST_F(MainFormTest, NoPhotosTextUntilAKeyAsksAgain) {
  Settings({}, {pictures + "/gone.bmp", pictures + "/gone-too.bmp"});
  CreateForm();
  ASSERT_TRUE(RunUntil([&] { return form->Label1->Caption() == NoPhotosCaption(); }));
  EXPECT_TRUE(form->Label1->Visible());
  EXPECT_FALSE(form->ImageEnView1->Visible());
  EXPECT_EQ(form->tmrDraw->Tag, 1);
  EXPECT_EQ(Screen->Cursor(), TCursor::crDefault);
  EXPECT_TRUE(recorder->Boxes().empty());
  EXPECT_TRUE(form->tmrDraw->Enabled());

  // The picture arrives; C asks again and the show starts.
  TestPicture{300, 100, 1}.WriteBmp(pictures + "/gone.bmp");
  Press(VK_C);
  EXPECT_TRUE(RunUntil([&] { return form->ImageEnView1->Visible(); }));
  EXPECT_FALSE(form->Label1->Visible());
}

// A file that cannot be read: one box naming it, the cursor back to
// normal, the timer running; failing again later reports nothing new.
TEST_F(MainFormTest, LoadFailureReportedOncePerFile) {
  const std::string broken = pictures + "/broken.bmp";
  test::WriteFileBytes(broken, "BM not a picture at all");
  Settings({}, {Picture("a.bmp", {300, 100, 1}), broken});
  CreateForm();
  ASSERT_TRUE(RunUntil([&] { return form->ImageEnView1->Visible(); }));

  Press(VK_N);
  ASSERT_TRUE(RunUntil([&] { return !recorder->Boxes().empty(); }));
  EXPECT_NE(recorder->Boxes()[0].Text.find(broken), std::string::npos) << recorder->Boxes()[0].Text;
  EXPECT_EQ(recorder->Boxes()[0].Flags & MB_ICONERROR, MB_ICONERROR);
  EXPECT_EQ(Screen->Cursor(), TCursor::crDefault);
  EXPECT_TRUE(form->tmrDraw->Enabled());

  Press(VK_N);  // back to a.bmp
  Press(VK_N);  // broken again
  ASSERT_TRUE(RunUntil([&] { return form->tmrDraw->Tag == 1; }));
  RunUntil([] { return false; }, 200ms);
  EXPECT_EQ(recorder->Boxes().size(), 1u);
  EXPECT_TRUE(form->tmrDraw->Enabled());
}

// While a box is open (its loop runs the show's timers), the errors that
// arrive wait for it: never a box inside a box.
TEST_F(MainFormTest, OneErrorBoxAtATime) {
  const std::string first = pictures + "/broken-1.bmp", second = pictures + "/broken-2.bmp";
  test::WriteFileBytes(first, "BM not a picture");
  test::WriteFileBytes(second, "BM not one either");
  Settings({}, {first, second});
  CreateForm();
  int depth = 0, deepest = 0;
  std::vector<std::string> texts;
  const MessageBoxHandler previous =
      SetMessageBoxHandler([&](HWND, const String& text, const String&, std::uint32_t flags) {
        ++depth;
        deepest = std::max(deepest, depth);
        texts.push_back(text);
        EXPECT_EQ(flags & MB_NOFOCUS, MB_NOFOCUS) << "the box would take the show's input";
        // The first box stays open while the next file fails.
        if (texts.size() == 1) {
          Press(VK_N);
          RunUntil([] { return false; }, 500ms);
        }
        --depth;
        return IDOK;
      });
  EXPECT_TRUE(RunUntil([&] { return texts.size() == 2; }));
  SetMessageBoxHandler(previous);
  EXPECT_EQ(deepest, 1);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find(first), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find(second), std::string::npos) << texts[1];
}

TEST_F(MainFormTest, KeySTogglesStretchingAndStoresIt) {
  struct {
    int before;
    int after;
  } const cases[] = {{0, 1}, {1, 0}, {2, 0}, {7, 0}};
  for (const auto& c : cases) {
    Settings({{"StretchMode", std::to_string(c.before)}}, {});
    CreateForm(false);
    form->tmrDraw->Tag = 1;
    Press(VK_S);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quindle\\Vorlune Screen Saver", false));
    EXPECT_EQ(reg.ReadString("StretchMode"), std::to_string(c.after)) << c.before;
    EXPECT_EQ(form->tmrDraw->Tag, 0);
    recorder.reset();
    application.reset();
  }
}

// The 3-pixel rule: a sequence of pointer positions, and whether the show
// is asked to close after the last.
TEST_F(MainFormTest, PointerMovementRule) {
  struct {
    const char* name;
    std::vector<std::pair<int, int>> moves;
    bool closes;
  } const cases[] = {
      {"first position alone", {{500, 500}}, false},
      {"100 across, 2 down", {{500, 500}, {600, 502}}, false},
      {"2 across, 50 down", {{500, 500}, {502, 550}}, false},
      {"3 and 3", {{500, 500}, {503, 503}}, true},
      {"3 and 3 backwards", {{500, 500}, {497, 497}}, true},
      {"reference stays at the first position", {{500, 500}, {600, 502}, {503, 497}}, true},
      {"many one-axis moves", {{500, 500}, {510, 500}, {520, 501}, {530, 502}}, false},
  };
  Settings({}, {});
  for (const auto& c : cases) {
    // Not shown: the real pointer sends nothing, the moves are the only ones.
    CreateForm(false);
    for (const auto& [x, y] : c.moves) form->FormMouseMove(form, 0, x, y);
    application->ProcessMessages();
    EXPECT_EQ(application->Terminated(), c.closes) << c.name;
    recorder.reset();
    application.reset();
  }
}

TEST_F(MainFormTest, RefusedPasswordKeepsTheShowWithTheCursorCountRestored) {
  Settings({}, {Picture("a.bmp", {300, 100, 1})},
           "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
           "\"ScreenSaveUsePassword\"=dword:00000001\r\n\r\n");
  fs::copy_file(QV_TEST_PASSWORD_MODULE, Env.Root() + "/system/password.cpl");
  CreateForm();
  ASSERT_TRUE(RunUntil([&] { return form->ImageEnView1->Visible(); }));
  const int before = CursorCount();
  Press(0x58);  // X
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->tmrDraw->Enabled());
  EXPECT_EQ(CursorCount(), before);

  // Without the library the check cannot run, and the show closes.
  fs::remove(Env.Root() + "/system/password.cpl");
  Press(0x58);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->tmrDraw->Enabled());
}

}  // namespace
}  // namespace qv
