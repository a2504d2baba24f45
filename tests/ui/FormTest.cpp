// The show's kind of form: covering the screen above everything, taking the
// keyboard from whatever had it, keys as virtual-key codes, pointer events
// to the control under the pointer.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "Pump.h"
#include "platform/ui/Controls.h"
#include "platform/ui/KeyCodes.h"
#include "support/Process.h"
// Xlib last: its macros clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace qv {
namespace {

using test::PumpUntil;
using test::TestDisplay;
using test::Xdotool;

// Another program's window that has the keyboard focus.
class FocusedStranger {
 public:
  FocusedStranger() {
    FDisplay = XOpenDisplay(test::PrivateServer().DisplayName().c_str());
    FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(FDisplay, FWindow);
    XSync(FDisplay, False);
    test::WaitUntil([&] { return TestDisplay().Viewable(FWindow); }, std::chrono::seconds(5));
    TakeFocus();
  }
  ~FocusedStranger() {
    XDestroyWindow(FDisplay, FWindow);
    XCloseDisplay(FDisplay);
  }
  void TakeFocus() {
    XSetInputFocus(FDisplay, FWindow, RevertToParent, CurrentTime);
    XSync(FDisplay, False);
  }
  Window Id() const { return FWindow; }

 private:
  Display* FDisplay;
  Window FWindow;
};

struct KeyRecord {
  TObject* sender;
  std::uint16_t key;
  TShiftState shift;
};

struct ShowFormFixture : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  std::vector<KeyRecord> keys;
  void SetUp() override {
    application.CreateForm(form);
    form->Caption = "show form";
    form->BorderStyle(TFormBorderStyle::bsNone);
    form->FormStyle(TFormStyle::fsStayOnTop);
    TRect desktop = VirtualScreenRect();
    form->SetBounds(desktop.Left, desktop.Top, desktop.Right - desktop.Left,
                    desktop.Bottom - desktop.Top);
    form->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) {
      keys.push_back({sender, key, shift});
    };
  }
};

TEST_F(ShowFormFixture, CoversTheScreenAboveEverythingAndTakesTheKeyboard) {
  FocusedStranger stranger;
  ASSERT_EQ(TestDisplay().FocusWindow(), stranger.Id());
  EXPECT_EQ(VirtualScreenRect().Right, test::kScreenWidth);
  EXPECT_EQ(VirtualScreenRect().Bottom, test::kScreenHeight);

  form->Show();
  HWND window = form->Handle();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(TestDisplay().Geometry(window),
            (test::WindowGeometry{0, 0, test::kScreenWidth, test::kScreenHeight}));
  EXPECT_TRUE(TestDisplay().OverrideRedirect(window));  // no window manager moves or frames it
  EXPECT_TRUE(TestDisplay().Viewable(window));
  EXPECT_EQ(TestDisplay().FocusWindow(), window);
  EXPECT_EQ(TestDisplay().Title(window), "show form");
  // The screen shows the form's black, not the stranger's window.
  auto shot = TestDisplay().Capture(0, 0, 200, 100);
  EXPECT_EQ(shot.Pixel(100, 50), (std::array<std::uint8_t, 3>{0, 0, 0}));

  // Even when the other program takes the focus back, keys come here.
  stranger.TakeFocus();
  Xdotool({"key", "c"});
  ASSERT_TRUE(PumpUntil([&] { return !keys.empty(); }));
  EXPECT_EQ(keys.back().key, 0x43);
  EXPECT_EQ(keys.back().sender, form);
}

TEST_F(ShowFormFixture, KeysArriveAsVirtualKeyCodes) {
  form->Show();
  struct {
    const char* keysym;
    std::uint16_t code;
    TShiftState shift;
  } cases[] = {
      {"c", 0x43, 0},
      {"n", 0x4E, 0},
      {"d", 0x44, 0},
      {"s", 0x53, 0},
      {"shift+c", 0x43, ssShift},
      {"ctrl+d", 0x44, ssCtrl},
      {"Shift_L", VK_SHIFT, ssShift},
      {"Control_L", VK_CONTROL, ssCtrl},
      {"Alt_L", VK_MENU, ssAlt},
      {"F5", 0x74, 0},
      {"Left", VK_LEFT, 0},
      {"5", 0x35, 0},
      {"Escape", VK_ESCAPE, 0},
      {"space", VK_SPACE, 0},
  };
  for (const auto& c : cases) {
    keys.clear();
    Xdotool({"key", c.keysym});
    // With a combination the modifier comes first, as a key of its own.
    auto find = [&]() -> const KeyRecord* {
      for (const auto& k : keys)
        if (k.key == c.code) return &k;
      return nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return find() != nullptr; })) << c.keysym;
    // A modifier pressed alone may or may not report itself as held.
    if (c.code != VK_SHIFT && c.code != VK_CONTROL && c.code != VK_MENU) {
      EXPECT_EQ(find()->shift, c.shift) << c.keysym;
    }
    if (c.shift == 0) {
      EXPECT_EQ(keys.size(), 1u) << c.keysym;  // one key down, nothing before it
    }
  }
}

// Pointer moves and clicks go to the visible control under the pointer, in
// its client coordinates, and to the form elsewhere; a hidden control
// lets them through to the form.
TEST_F(ShowFormFixture, PointerEventsGoToTheControlUnderThePointer) {
  TLabel label(form);
  label.SetBounds(0, 0, 320, 480);
  struct Move {
    TObject* sender;
    int x, y;
  };
  std::vector<Move> moves;
  std::vector<TObject*> clicks;
  auto onMove = [&](TObject* sender, TShiftState, int x, int y) {
    moves.push_back({sender, x, y});
  };
  auto onClick = [&](TObject* sender) { clicks.push_back(sender); };
  form->OnMouseMove = onMove;
  label.OnMouseMove = onMove;
  form->OnClick = onClick;
  label.OnClick = onClick;
  form->Show();

  struct {
    bool labelVisible;
    int x, y;
    TObject* expected;
  } cases[] = {
      {true, 100, 100, &label},
      {true, 400, 50, form},
      {false, 101, 102, form},
  };
  for (const auto& c : cases) {
    label.Visible(c.labelVisible);
    moves.clear();
    clicks.clear();
    Xdotool({"mousemove", std::to_string(c.x), std::to_string(c.y)});
    ASSERT_TRUE(PumpUntil([&] {
      return !moves.empty() && moves.back().x == c.x && moves.back().y == c.y;
    })) << c.x
        << "," << c.y;
    EXPECT_EQ(moves.back().sender, c.expected);
    Xdotool({"click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks, std::vector<TObject*>{c.expected});
  }
}

// A form shown under the pointer gets one move at the pointer's place;
// its keyboard grab and focus changes are no moves; every motion of the
// pointer is one, also when several arrive before the loop reads them.
TEST_F(ShowFormFixture, EveryPointerMotionIsAMoveAndNothingElse) {
  std::vector<std::pair<int, int>> moves;
  form->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.emplace_back(x, y); };
  FocusedStranger stranger;
  Xdotool({"mousemove", "200", "150"});
  form->Show();
  stranger.TakeFocus();
  Xdotool({"key", "c"});
  ASSERT_TRUE(PumpUntil([&] { return !keys.empty(); }));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{200, 150}}));
  moves.clear();
  // Sent while the loop does not run, read in one go: still three moves.
  test::Process xdotool(
      "xdotool", {"mousemove", "10", "10", "mousemove", "110", "12", "mousemove", "12", "60"},
      {{"DISPLAY", test::PrivateServer().DisplayName()}});
  ASSERT_EQ(xdotool.WaitForExit(std::chrono::seconds(20)), 0);
  TestDisplay().Sync();
  EXPECT_TRUE(PumpUntil([&] { return moves.size() == 3; }));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{10, 10}, {110, 12}, {12, 60}}));
}

// Under a debugger the form is an ordinary window: not above the others,
// not override-redirect; it still has no task-bar entry while the
// application's window is a tool window.
TEST_F(ShowFormFixture, NormalStyleIsAnOrdinaryWindow) {
  SetWindowLong(application.Handle(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  form->FormStyle(TFormStyle::fsNormal);
  form->Show();
  HWND window = form->Handle();
  EXPECT_FALSE(TestDisplay().OverrideRedirect(window));
  EXPECT_TRUE(TestDisplay().Viewable(window));
  auto states = TestDisplay().AtomProperty(window, "_NET_WM_STATE");
  EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_ABOVE"), 0);
  EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 1);
  Xdotool({"key", "x"});
  ASSERT_TRUE(PumpUntil([&] { return !keys.empty(); }));
  EXPECT_EQ(keys.back().key, 0x58);
}

}  // namespace
}  // namespace qv
