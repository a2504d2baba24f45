// The spin edit and the link label driven by real key and pointer events
// (xdotool) on a real X server; beeps counted from the server's bell
// notifications.
#include <gtest/gtest.h>

#include "../ui/PrivateDisplay.h"
#include "../ui/Pump.h"
#include "controls/LinkLabel.h"
#include "controls/QSpin.h"
#include "platform/ui/Forms.h"
// Xlib last: its macros stay out of the program's headers.
#include <X11/XKBlib.h>

namespace qv {
namespace {

// Counts the bells the server rings (XKB bell notifications).
class BellCounter {
 public:
  BellCounter() {
    int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    FDisplay = XkbOpenDisplay(const_cast<char*>(test::PrivateServer().DisplayName().c_str()),
                              &FEvent, &error, &major, &minor, &opcode);
    if (FDisplay) XkbSelectEvents(FDisplay, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    if (FDisplay) XSync(FDisplay, False);
  }
  ~BellCounter() {
    if (FDisplay) XCloseDisplay(FDisplay);
  }
  bool Ok() const { return FDisplay != nullptr; }
  // Bells since the last call.
  int Take() {
    XSync(FDisplay, False);
    int bells = 0;
    while (XPending(FDisplay)) {
      XEvent event;
      XNextEvent(FDisplay, &event);
      if (event.type == FEvent) {
        auto* xkb = reinterpret_cast<XkbEvent*>(&event);
        if (xkb->any.xkb_type == XkbBellNotify) ++bells;
      }
    }
    return bells;
  }

 private:
  Display* FDisplay = nullptr;
  int FEvent = 0;
};

struct SpinKeys : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  std::unique_ptr<TQSpinEdit> spin;
  std::unique_ptr<TEdit> other;
  BellCounter bells;
  void SetUp() override {
    ASSERT_TRUE(bells.Ok());
    application.CreateForm(form);
    form->BorderStyle(TFormBorderStyle::bsNone);
    form->Color(0xC8D0D4);
    form->SetBounds(0, 0, 300, 200);
    spin = std::make_unique<TQSpinEdit>(form);
    spin->SetBounds(20, 20, 80, 21);
    spin->MinValue = 1;
    spin->MaxValue = 1000;
    spin->Value(10);
    other = std::make_unique<TEdit>(form);
    other->SetBounds(20, 80, 80, 21);
    form->Show();
    spin->SetFocus();
    ASSERT_TRUE(test::PumpUntil([&] { return spin->Focused(); }));
    bells.Take();
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "20"};
    args.insert(args.end(), keys.begin(), keys.end());
    test::Xdotool(args);
    test::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  void Type(const std::string& text) {
    test::Xdotool({"type", "--delay", "20", text});
    test::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  int Bells() {
    test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    return bells.Take();
  }
};

TEST_F(SpinKeys, TypedValueIsClampedWhenTheFieldIsLeft) {
  Keys({"ctrl+a", "BackSpace"});
  Type("5000");
  EXPECT_EQ(spin->Text(), "5000");
  EXPECT_EQ(spin->Value(), 5000) << "reading does not clamp";
  Keys({"Tab"});
  ASSERT_TRUE(test::PumpUntil([&] { return other->Focused(); }));
  EXPECT_EQ(spin->Text(), "1000");
  // Back in the field: the up arrow at the upper limit stays there.
  Keys({"shift+Tab"});
  ASSERT_TRUE(test::PumpUntil([&] { return spin->Focused(); }));
  EXPECT_EQ(spin->SelLength(), 4) << "AutoSelect: the focus by key selects the text";
  Keys({"Up"});
  EXPECT_EQ(spin->Text(), "1000");
  Keys({"Down", "Down"});
  EXPECT_EQ(spin->Text(), "998");
  EXPECT_EQ(Bells(), 0);
}

TEST_F(SpinKeys, LettersAndEnterBeepAndInsertNothing) {
  Keys({"End"});
  Type("a");
  EXPECT_EQ(spin->Text(), "10");
  EXPECT_EQ(Bells(), 1);
  Keys({"Return"});
  EXPECT_EQ(spin->Text(), "10");
  EXPECT_EQ(Bells(), 1);
  // The decimal separator is typed (and then reads as MinValue).
  Type(".");
  EXPECT_EQ(spin->Text(), "10.");
  EXPECT_EQ(spin->Value(), 1);
  EXPECT_EQ(Bells(), 0);
  // An empty text stays empty when the field is left.
  Keys({"ctrl+a", "BackSpace", "Tab"});
  ASSERT_TRUE(test::PumpUntil([&] { return other->Focused(); }));
  EXPECT_EQ(spin->Text(), "");
}

TEST_F(SpinKeys, EditorDisabledStillStepsAndReadOnlyBeeps) {
  spin->EditorEnabled = false;
  Keys({"End"});
  Type("7");
  Keys({"BackSpace"});
  EXPECT_EQ(spin->Text(), "10");
  EXPECT_EQ(Bells(), 2);
  Keys({"Up"});
  EXPECT_EQ(spin->Text(), "11");
  // Paste and cut do nothing.
  spin->SelectAll();
  Keys({"ctrl+x"});
  EXPECT_EQ(spin->Text(), "11");
  spin->CutToClipboard();
  spin->PasteFromClipboard();
  test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(spin->Text(), "11");

  spin->EditorEnabled = true;
  spin->ReadOnly(true);
  Bells();
  Keys({"Up", "Down"});
  EXPECT_EQ(spin->Text(), "11");
  EXPECT_EQ(Bells(), 2);
}

TEST_F(SpinKeys, ZeroTextOff) {
  spin->MinValue = 0;
  spin->MaxValue = 10;
  spin->ZeroText = "Off";
  spin->Value(0);
  EXPECT_EQ(spin->Text(), "Off");
  spin->Value(5);
  Keys({"End"});
  Type("O");
  EXPECT_EQ(spin->Text(), "Off") << "its first letter sets 0";
  Type("o");
  EXPECT_EQ(spin->Text(), "Off");
  EXPECT_EQ(Bells(), 1) << "a small o beeps";
  int proposed = -1;
  spin->OnGetDefaultValue = [&](TObject*, std::int32_t& value) { proposed = value; };
  Keys({"Up"});
  EXPECT_EQ(proposed, 1);
  EXPECT_EQ(spin->Text(), "1");

  // With MinValue 1 the letter's 0 clamps to 1.
  spin->MinValue = 1;
  spin->Value(5);
  Type("O");
  EXPECT_EQ(spin->Text(), "1");
}

TEST_F(SpinKeys, ArrowButtonMovesTheFocusInFirst) {
  other->SetFocus();
  ASSERT_TRUE(test::PumpUntil([&] { return other->Focused(); }));
  // The up arrow: the upper half of the buttons inside the field's right edge.
  const TUpDown& arrows = spin->UpDown();
  test::TestDisplay().MovePointer(arrows.Left() + arrows.Width() / 2, arrows.Top() + 3);
  test::Xdotool({"click", "1"});
  ASSERT_TRUE(test::PumpUntil([&] { return spin->Text() == "11"; }));
  EXPECT_TRUE(spin->Focused());
  test::TestDisplay().MovePointer(arrows.Left() + arrows.Width() / 2,
                                  arrows.Top() + arrows.Height() - 3);
  test::Xdotool({"click", "1"});
  ASSERT_TRUE(test::PumpUntil([&] { return spin->Text() == "10"; }));
  // Disabled: the arrows go with the field.
  spin->Enabled(false);
  EXPECT_FALSE(spin->UpDown().Enabled());
  test::Xdotool({"click", "1"});
  test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(spin->Text(), "10");
}

TEST(SpinSize, GrowsToItsMinimumHeight) {
  TApplication application;
  TForm* form = nullptr;
  application.CreateForm(form);
  TQSpinEdit spin(form);
  spin.SetBounds(0, 0, 80, 5);
  EXPECT_EQ(spin.Height(), spin.MinimumHeight());
  EXPECT_GT(spin.MinimumHeight(), 13);
  spin.SetBounds(0, 0, 80, 40);
  EXPECT_EQ(spin.Height(), 40);
}

TEST(LinkLabelLook, LinkLookThatStoredValuesOverrideAndTheClick) {
  TApplication application;
  TForm* form = nullptr;
  application.CreateForm(form);
  TLinkLabel link(form);
  EXPECT_EQ(link.Font().Color, 0xFF0000u) << "blue";
  EXPECT_TRUE(link.Font().Underline);
  EXPECT_EQ(link.Cursor, TCursor::crHandPoint);
  EXPECT_TRUE(link.ShowHint());
  EXPECT_EQ(link.Hint(), "");
  link.Link("http://www.quindle.example/");
  EXPECT_EQ(link.Hint(), "http://www.quindle.example/");
  // Values set afterwards replace the look.
  TFont plain = link.Font();
  plain.Color = clBlack;
  plain.Underline = false;
  link.Font(plain);
  link.Cursor = TCursor::crDefault;
  EXPECT_EQ(link.Font().Color, clBlack);
  // Empty Link (as in the dialog): the click runs OnClick and leaves the
  // default cursor.
  link.Link("");
  int clicks = 0;
  link.OnClick = [&](TObject*) {
    ++clicks;
    EXPECT_EQ(Screen->Cursor(), TCursor::crDefault) << "the hourglass is gone before OnClick";
  };
  link.Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace qv
