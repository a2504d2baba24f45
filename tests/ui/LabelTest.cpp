// The label on a real screen: the show's font and colour, centred both ways,
// line breaks kept, and a repaint that reaches the screen inside a handler
// that blocks the loop.
#include <gtest/gtest.h>

#include <climits>

#include "PrivateDisplay.h"
#include "Pump.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextMetrics.h"

namespace qv {
namespace {

using test::Screenshot;
using test::TestDisplay;

constexpr std::array<std::uint8_t, 3> kLabelRgb{231, 190, 107};
const TFont kShowFont{"Tahoma", 32, true, 0x006BBEE7};  // RGB(231, 190, 107)

// Where the label's colour is on the screen: bounding box and the rows
// that hold it.
struct Ink {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  std::vector<bool> rows;
  bool Any() const { return right >= 0; }
  // Runs of rows with ink, separated by rows without.
  int Bands() const {
    int bands = 0;
    for (size_t y = 0; y < rows.size(); ++y)
      if (rows[y] && (y == 0 || !rows[y - 1])) ++bands;
    return bands;
  }
};

Ink FindInk(const Screenshot& shot) {
  Ink ink;
  ink.rows.assign(static_cast<size_t>(shot.Height), false);
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.Pixel(x, y) == kLabelRgb) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ink.rows[static_cast<size_t>(y)] = true;
      }
  return ink;
}

struct LabelFixture : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  std::unique_ptr<TLabel> label;
  void SetUp() override {
    application.CreateForm(form);
    form->BorderStyle(TFormBorderStyle::bsNone);
    form->FormStyle(TFormStyle::fsStayOnTop);
    form->SetBounds(0, 0, test::kScreenWidth, test::kScreenHeight);
    label = std::make_unique<TLabel>(form);
    label->SetBounds(0, 0, form->ClientWidth(), form->ClientHeight());
    label->Font(kShowFont);
  }
};

TEST_F(LabelFixture, TextIsCentredInTheShowColourWithItsLineBreaks) {
  label->Caption("Vorlune\r\n\r\nQuindle");
  form->Show();
  Ink ink;
  ASSERT_TRUE(test::PumpUntil([&] {
    ink = FindInk(TestDisplay().Capture());
    return ink.Bands() == 2;
  })) << "bands: "
      << ink.Bands();
  // Centred both ways (within the rounding of glyph edges).
  EXPECT_NEAR((ink.left + ink.right) / 2.0, test::kScreenWidth / 2.0, 6);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, test::kScreenHeight / 2.0, 10);
  // Three lines, the middle one empty: the gap holds at least one line.
  auto canvas = CreateFontCanvas(kShowFont);
  ASSERT_TRUE(canvas);
  int lineHeight = canvas->TextHeight("Vorlune");
  EXPECT_GE(ink.bottom - ink.top, 2 * lineHeight);
  EXPECT_LE(ink.bottom - ink.top, 3 * lineHeight);
  // The wider line sets the width: "Vorlune" measured with the same font.
  EXPECT_NEAR(ink.right - ink.left + 1, canvas->TextWidth("Quindle"), 6);
}

// Inside a handler that does not return to the loop, Repaint puts the new
// text on the screen at once.
TEST_F(LabelFixture, RepaintDrawsAtOnceInsideABlockingHandler) {
  label->Caption("one");
  form->Show();
  ASSERT_TRUE(test::PumpUntil([&] { return FindInk(TestDisplay().Capture()).Any(); }));
  int before = FindInk(TestDisplay().Capture()).right;

  TTimer timer(form);
  timer.Interval(1);
  bool seen = false;
  timer.OnTimer = [&](TObject*) {
    timer.Enabled(false);
    label->Caption("one two three four");
    label->Repaint();
    // No loop runs while this waits.
    seen = test::WaitUntil([&] { return FindInk(TestDisplay().Capture()).right > before + 50; },
                           std::chrono::seconds(5));
  };
  timer.Enabled(true);
  ASSERT_TRUE(test::PumpUntil([&] { return !timer.Enabled(); }));
  EXPECT_TRUE(seen);
}

// Where Tahoma is missing, the narrow sans-serif that stands in for the
// classic dialog faces is used, in bold: the measured text is bold (wider
// than the regular face) and matches the stand-in.
TEST(FontTest, MissingTahomaBoldFallsBackToABoldSans) {
  TApplication application;
  auto bold = CreateFontCanvas(kShowFont);
  auto regular = CreateFontCanvas(TFont{"Tahoma", 32, false, 0});
  auto standIn = CreateFontCanvas(TFont{"Liberation Sans", 32, true, 0});
  auto wide = CreateFontCanvas(TFont{"DejaVu Sans", 32, true, 0});
  ASSERT_TRUE(bold && regular && standIn && wide);
  const String text = "Vorlune Screen Saver";
  EXPECT_GT(bold->TextWidth(text), regular->TextWidth(text));
  EXPECT_EQ(bold->TextWidth(text), standIn->TextWidth(text));
  EXPECT_LT(bold->TextWidth(text), wide->TextWidth(text));
  EXPECT_GE(bold->TextHeight(text), 32);
  EXPECT_EQ(bold->TextWidth(""), 0);
}

}  // namespace
}  // namespace qv
