// The controls' pure rules: the button's layout arithmetic, kinds and
// limits, the glyph lists' slot reuse, and the spin edit's value rules.
#include <gtest/gtest.h>

#include "controls/ButtonGlyph.h"
#include "controls/QSpin.h"
#include "controls/scBitBtn.h"
#include "platform/ui/Forms.h"

namespace qv {
namespace {

// Each case gives the client size cx by cy, the glyph gx by gy and the text tx by ty; in the first
// row 87 - (16+4+40) leaves 27 spare pixels, 14 of them before the glyph, so the text starts at
// 14+16+4 = 34; vertically (21-16) rounds up to 3 and (21-13)/2 is 4.
TEST(ButtonLayout, PositionsOfGlyphAndCaption) {
  struct Case {
    TButtonLayout layout;
    int cx, cy, gx, gy, tx, ty, margin, spacing;
    TButtonLayoutResult expected;
  };
  using L = TButtonLayout;
  // With thirds, (87-16-40)/3 = 10 serves as both margin and spacing, so the text sits at 10+16+10
  // = 36; margin 4 leaves 27, halved to 13, so the text sits at 4+16+13 = 33; for glyph right the
  // margin of 14 is measured from the far edge, giving 87-14-16 = 57; at width 40 the spare is
  // -20, giving -9 and text at -9+16+4 = 11.
  const Case cases[] = {
      // The dialog's buttons: centred together, spacing 4.
      {L::blGlyphLeft, 87, 21, 16, 16, 40, 13, -1, 4, {14, 3, 34, 4}},
      {L::blGlyphRight, 87, 21, 16, 16, 40, 13, -1, 4, {57, 3, 13, 4}},
      {L::blGlyphTop, 71, 60, 16, 16, 40, 13, -1, 4, {28, 14, 16, 34}},
      {L::blGlyphBottom, 71, 60, 16, 16, 40, 13, -1, 4, {28, 30, 16, 13}},
      // Both -1: thirds; margin given, spacing -1: the rest halved.
      {L::blGlyphLeft, 87, 21, 16, 16, 40, 13, -1, -1, {10, 3, 36, 4}},
      {L::blGlyphLeft, 87, 21, 16, 16, 40, 13, 4, -1, {4, 3, 33, 4}},
      // No glyph or no caption: spacing 0, the other item alone centred.
      {L::blGlyphLeft, 87, 21, 0, 0, 40, 13, -1, 4, {24, 11, 24, 4}},
      {L::blGlyphLeft, 87, 21, 16, 16, 0, 0, -1, 4, {36, 3, 52, 11}},
      // Too narrow: negative margins stay as computed (toward zero).
      {L::blGlyphLeft, 40, 21, 16, 16, 40, 13, -1, 4, {-9, 3, 11, 4}},
  };
  for (const Case& c : cases) {
    TButtonLayoutResult r =
        CalcButtonLayout(c.cx, c.cy, c.gx, c.gy, c.tx, c.ty, c.layout, c.margin, c.spacing);
    // Labels every failing expectation with the case's inputs, since all cases run in one loop.
    SCOPED_TRACE(testing::Message()
                 << "layout " << static_cast<int>(c.layout) << " margin " << c.margin << " spacing "
                 << c.spacing << " gx " << c.gx << " tx " << c.tx);
    EXPECT_EQ(r.GlyphX, c.expected.GlyphX);
    EXPECT_EQ(r.GlyphY, c.expected.GlyphY);
    EXPECT_EQ(r.TextX, c.expected.TextX);
    EXPECT_EQ(r.TextY, c.expected.TextY);
  }
}

// Fixture that gives each control test a live application and an owning form; every control below
// is created with this form as its owner.
struct OnForm : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  void SetUp() override { application.CreateForm(form); }
};

using BitBtnRules = OnForm;

TEST_F(BitBtnRules, KindTableAndTheCustomRuleOnReading) {
  struct Row {
    TBitBtnKind kind;
    const char* caption;
    int modalResult;
    bool isDefault, isCancel;
    int imageIndex;
  };
  using K = TBitBtnKind;
  // Each kind fixes the caption, modal result, default and cancel flags and image index;
  // NumGlyphs(4) is set first and is expected back as 2 after Kind, so choosing a kind resets the
  // frame count.
  const Row table[] = {
      {K::bkOK, "OK", 1, true, false, 0},          {K::bkCancel, "Cancel", 2, false, true, 1},
      {K::bkHelp, "Help", 0, false, false, 2},     {K::bkYes, "Yes", 6, true, false, 3},
      {K::bkNo, "No", 7, false, true, 4},          {K::bkClose, "Close", 1, false, false, 5},
      {K::bkAbort, "Abort", 3, false, false, 6},   {K::bkRetry, "Retry", 4, false, false, 7},
      {K::bkIgnore, "Ignore", 5, false, false, 8}, {K::bkAll, "All", 8, false, false, 9},
  };
  TImageList images(16, 16);
  for (const Row& row : table) {
    TsitBitBtn button(form);
    button.Images(&images);
    button.NumGlyphs(4);
    button.Kind(row.kind);
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(button.Caption(), row.caption);
    EXPECT_EQ(button.ModalResult, row.modalResult);
    EXPECT_EQ(button.Default, row.isDefault);
    EXPECT_EQ(button.Cancel, row.isCancel);
    EXPECT_EQ(button.ImageIndex(), row.imageIndex);
    EXPECT_EQ(button.NumGlyphs(), 2);
    EXPECT_EQ(button.Kind(), row.kind);
    // Default, Cancel and ModalResult by hand keep the kind.
    button.Default = !button.Default;
    button.ModalResult = 0;
    EXPECT_EQ(button.Kind(), row.kind);
  }
  TsitBitBtn yes(form);
  yes.Kind(TBitBtnKind::bkYes);
  yes.Caption("yes");  // case counts
  EXPECT_EQ(yes.Kind(), TBitBtnKind::bkCustom);
  yes.Caption("Yes");
  EXPECT_EQ(yes.Kind(), TBitBtnKind::bkCustom) << "once custom, it stays so";

  TsitBitBtn glyphChanged(form);
  glyphChanged.Kind(TBitBtnKind::bkNo);
  // Setting a glyph by hand also makes the kind custom, even for a kind that has its own picture.
  glyphChanged.Glyph(TBitmap(32, 16));
  EXPECT_EQ(glyphChanged.Kind(), TBitBtnKind::bkCustom);
}

TEST_F(BitBtnRules, MarginSpacingAndNumGlyphsLimits) {
  TsitBitBtn button(form);
  // By default Margin is -1 (centred, as in the layout cases), Spacing is 4 and the strip holds
  // two frames.
  EXPECT_EQ(button.Margin(), -1);
  EXPECT_EQ(button.Spacing(), 4);
  EXPECT_EQ(button.NumGlyphs(), 2);
  // Margins below -1 are ignored rather than clamped: -2 leaves -1, and -5 after 6 leaves 6.
  button.Margin(-2);
  EXPECT_EQ(button.Margin(), -1);
  button.Margin(6);
  button.Margin(-5);
  EXPECT_EQ(button.Margin(), 6);
  // Spacing has no lower limit, so -30 is kept.
  button.Spacing(-30);
  EXPECT_EQ(button.Spacing(), -30);
  // NumGlyphs is clamped to 1..4: 7 stores 4, and 0 or -3 store 1.
  const std::pair<int, int> glyphCounts[] = {{7, 4}, {4, 4}, {1, 1}, {0, 1}, {-3, 1}, {3, 3}};
  for (auto [set, stored] : glyphCounts) {
    button.NumGlyphs(set);
    EXPECT_EQ(button.NumGlyphs(), stored) << "set " << set;
  }
  // A strip whose width is a whole multiple of its height sets the count.
  button.Glyph(TBitmap(48, 16));
  EXPECT_EQ(button.NumGlyphs(), 3);
  // 80/16 would be 5 frames, beyond the limit of 4, and the count becomes 1.
  button.Glyph(TBitmap(80, 16));
  EXPECT_EQ(button.NumGlyphs(), 1);
}

TEST_F(BitBtnRules, GlyphStripFromTheImageListAndNoRebuildOnTheSameIndex) {
  TImageList images(16, 16);
  TBitmap red(16, 16);
  // A red square covering pixels 4..11 on a 16x16 bitmap; masked on white, only the square stays
  // opaque.
  red.Canvas().BrushColor = RGB(200, 0, 0);
  red.Canvas().FillRect({4, 4, 12, 12});
  images.AddMasked(red, clWhite);  // the white border is transparent
  TsitBitBtn button(form);
  button.Images(&images);
  button.ImageIndex(0);
  const TBitmap& strip = button.Glyph();
  // The built strip holds two 16-pixel frames side by side: the normal frame at x 0..15 and the
  // disabled frame at x 16..31.
  ASSERT_EQ(strip.Width(), 32);
  ASSERT_EQ(strip.Height(), 16);
  EXPECT_EQ(strip.Pixel(0, 15), clFuchsia) << "transparent parts stay magenta";
  EXPECT_EQ(strip.Pixel(8, 8), RGB(200, 0, 0));
  // The disabled frame: shadow where the picture has ink, highlight one
  // pixel down and right of its edge, white elsewhere.
  EXPECT_EQ(strip.Pixel(16 + 8, 8), ColorToRGB(clBtnShadow));
  // (12,12) lies one pixel down and right of the square's last inked pixel (11,11), so it gets the
  // highlight.
  EXPECT_EQ(strip.Pixel(16 + 12, 12), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(strip.Pixel(16 + 1, 1), clWhite);
  // The same index again: nothing rebuilt (a strip set by hand survives).
  button.Glyph(TBitmap(16, 16));
  button.ImageIndex(0);
  EXPECT_EQ(button.Glyph().Width(), 16);
  // Out of range: no picture.
  button.ImageIndex(1);
  // Index 1 points past the single image, and the glyph becomes empty instead of keeping the old
  // strip.
  EXPECT_TRUE(button.Glyph().Empty());
}

TEST_F(BitBtnRules, GlyphListsShareSlotsAndGoWithTheirLastImage) {
  // Builds a two-frame strip of the given frame size, filled with fuchsia.
  auto strip = [](int side) {
    TBitmap b(side * 2, side);
    b.Canvas().BrushColor = clFuchsia;
    b.Canvas().FillRect({0, 0, side * 2, side});
    return b;
  };
  {
    TButtonGlyph a, b, c;
    a.Glyph(strip(16));
    b.Glyph(strip(16));
    c.Glyph(strip(8));
    // Each state takes one slot: a's up and disabled frames take 0 and 1, and b's up frame takes 2
    // in the same list.
    EXPECT_EQ(a.CreateButtonGlyph(TButtonState::bsUp), 0);
    EXPECT_EQ(a.CreateButtonGlyph(TButtonState::bsDisabled), 1);
    EXPECT_EQ(b.CreateButtonGlyph(TButtonState::bsUp), 2);
    EXPECT_EQ(a.GlyphList(), b.GlyphList()) << "one list per size";
    // c's 8x8 frames get their own list, so its numbering starts again at 0.
    EXPECT_EQ(c.CreateButtonGlyph(TButtonState::bsUp), 0);
    EXPECT_NE(c.GlyphList(), a.GlyphList());
    TGlyphList* shared = a.GlyphList();
    a.Invalidate();  // frees slots 0 and 1
    // Count() counts the slots in use, here only b's slot 2; the qualified TImageList::Count()
    // below counts the images stored.
    EXPECT_EQ(shared->Count(), 1);
    EXPECT_EQ(b.CreateButtonGlyph(TButtonState::bsDisabled), 0) << "the lowest free slot";
    EXPECT_EQ(a.CreateButtonGlyph(TButtonState::bsUp), 1);
    EXPECT_EQ(shared->TImageList::Count(), 3) << "the list grew only once";
    // Pressed uses frame 1 unless there are three frames: the same pixels.
    EXPECT_GE(b.CreateButtonGlyph(TButtonState::bsDown), 0);
    c.Invalidate();
    ASSERT_NE(GlyphCache(), nullptr);
    // The shared 16x16 list is still handed out because b still holds glyphs in it.
    EXPECT_EQ(GlyphCache()->GetList(16, 16), shared);
  }
  EXPECT_EQ(GlyphCache(), nullptr) << "the cache goes with the last glyph object";
}

using SpinRules = OnForm;

TEST_F(SpinRules, ClampValue) {
  TQSpinEdit spin(form);
  struct Case {
    int min, max, in, out;
  };
  // When min equals max there is no clamping at all: 0..0 and even 5..5 return the input unchanged
  // (1 stays 1); otherwise values are pulled into min..max, so 0 in -10..-1 gives -1.
  const Case cases[] = {{0, 0, -7, -7},        {0, 0, 2147483647, 2147483647},
                        {5, 5, 1, 1},          {1, 1000, 0, 1},
                        {1, 1000, 5000, 1000}, {1, 1000, 500, 500},
                        {1, 1000, 1000, 1000}, {-10, -1, 0, -1}};
  for (const Case& c : cases) {
    spin.MinValue = c.min;
    spin.MaxValue = c.max;
    EXPECT_EQ(spin.ClampValue(c.in), c.out) << c.min << ".." << c.max << " " << c.in;
  }
}

TEST_F(SpinRules, ValueReadsEveryTextForm) {
  TQSpinEdit spin(form);
  spin.MinValue = 1;
  spin.MaxValue = 1000;
  spin.ZeroText = "Off";
  // Leading blanks, a sign, and hex with a $, x or 0X prefix are all read; ZeroText matches in any
  // case; empty text, a trailing blank, a decimal point, letters and 2147483648, which overflows
  // int32, all read as 1, the low end of 1..1000 here.
  const std::pair<const char*, int> cases[] = {
      {"5000", 5000},  // reading never clamps
      {"  42", 42},   {"-3", -3}, {"+8", 8},  {"$1F", 31},       {"x10", 16},
      {"0X10", 16},   {"off", 0}, {"OFF", 0}, {"Off", 0},        {"", 1},
      {"42 ", 1},     {"4.5", 1}, {"abc", 1}, {"2147483648", 1}, {"-2147483648", -2147483647 - 1},
  };
  for (auto [text, value] : cases) {
    spin.Text(text);
    EXPECT_EQ(spin.Value(), value) << '"' << text << '"';
  }
  spin.ZeroText.clear();
  spin.Text("off");
  // Without ZeroText the word is just unreadable text and falls back to 1.
  EXPECT_EQ(spin.Value(), 1);
}

TEST_F(SpinRules, ValueWritesClampedAndZeroTextForZero) {
  TQSpinEdit spin(form);
  // A new spin edit shows "0" before any range is set.
  EXPECT_EQ(spin.Text(), "0");
  int changes = 0;
  spin.OnChange = [&](TObject*) { ++changes; };
  spin.MinValue = 1;
  spin.MaxValue = 1000;
  // Writing clamps: 5000 shows 1000 and 0 shows 1, and each write fires OnChange once, hence the
  // count of 2.
  spin.Value(5000);
  EXPECT_EQ(spin.Text(), "1000");
  spin.Value(0);
  EXPECT_EQ(spin.Text(), "1");
  EXPECT_EQ(changes, 2);
  spin.MinValue = 0;
  spin.MaxValue = 10;
  spin.ZeroText = "Off";
  spin.Value(0);
  // A zero that lies within the range is shown as the ZeroText word instead of "0".
  EXPECT_EQ(spin.Text(), "Off");
}

TEST_F(SpinRules, CharAllowed) {
  TQSpinEdit spin(form);
  struct Case {
    char key;
    bool editable, plain, zeroTextOff, editorDisabledOff;
  };
  // Columns: EditorEnabled with no ZeroText; with ZeroText "Off"; and
  // EditorEnabled false with "Off".
  const Case cases[] = {
      {'5', true, true, true, false},    {'+', true, true, true, false},
      {'-', true, true, true, false},    {'.', true, true, true, false},
      {'a', false, false, false, false}, {'O', false, false, true, false},
      {'o', false, false, false, false}, {'\r', false, false, false, false},
      {'\b', true, true, true, false},   {'\x16', true, true, true, true},
      {' ', false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key));
    spin.EditorEnabled = true;
    spin.ZeroText.clear();
    EXPECT_EQ(spin.CharAllowed(c.key), c.plain);
    spin.ZeroText = "Off";
    EXPECT_EQ(spin.CharAllowed(c.key), c.zeroTextOff);
    spin.EditorEnabled = false;
    EXPECT_EQ(spin.CharAllowed(c.key), c.editorDisabledOff);
  }
}

TEST_F(SpinRules, StepsAndTheDefaultValueFromZeroText) {
  TQSpinEdit spin(form);
  spin.MinValue = 0;
  spin.MaxValue = 10;
  spin.ZeroText = "Off";
  spin.Value(0);
  int proposed = -1;
  spin.OnGetDefaultValue = [&](TObject*, std::int32_t& value) {
    proposed = value;
    value = 7;
  };
  // Starting from the word, the step proposes 0 + Increment = 1 to OnGetDefaultValue, and the
  // handler's 7 is what gets shown.
  spin.StepUp(&spin);
  EXPECT_EQ(proposed, 1);
  EXPECT_EQ(spin.Text(), "7");
  proposed = -1;
  // From 7 the step is plain arithmetic: 7 - 1 = 6.
  spin.StepDown(&spin);
  EXPECT_EQ(proposed, -1) << "asked only when the step starts from the word";
  EXPECT_EQ(spin.Text(), "6");
  spin.Text("OFF");  // reads as 0, but is not the word exactly
  spin.StepUp(&spin);
  EXPECT_EQ(proposed, -1);
  EXPECT_EQ(spin.Text(), "1");
  spin.Increment = 5;
  // 1 + 5 = 6, then 6 + 5 = 11, which is clamped to MaxValue 10.
  spin.StepUp(&spin);
  spin.StepUp(&spin);
  EXPECT_EQ(spin.Text(), "10");
  spin.ReadOnly(true);
  // A read-only edit ignores steps, so the text stays 10.
  spin.StepDown(&spin);
  EXPECT_EQ(spin.Text(), "10");
}

}  // namespace
}  // namespace qv
