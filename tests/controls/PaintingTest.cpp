// The bitmap button and DrawListItem on a real X server, read back pixel by
// pixel: where glyph and caption land, the transparent key colour, the
// disabled, default and focused looks, and list items of each kind.
#include <gtest/gtest.h>

#include <climits>

#include "../ui/PrivateDisplay.h"
#include "../ui/Pump.h"
#include "controls/scBitBtn.h"
#include "lib/qListBox.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Forms.h"

namespace qv {
namespace {

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb kFace{212, 208, 200}, kWhite{255, 255, 255}, kBlack{0, 0, 0}, kShadow{128, 128, 128},
    kBlock{0, 128, 255}, kLinkBlue{0, 0, 255}, kHighlight{10, 36, 106}, kFocusOnFace{43, 47, 55};
const TFont kFont{"MS Sans Serif", 11, false, clBlack};

// Box of the pixels of one colour inside a screenshot; left = INT_MAX when none.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  bool Any() const { return right >= 0; }
};
Box Find(const test::Screenshot& shot, Rgb colour) {
  Box box;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.Pixel(x, y) == colour) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// Text ink: anti-aliased, so every dark pixel counts.
// inset: pixels along the edges left out (a button's 3-D frame).
Box FindDark(const test::Screenshot& shot, int inset = 0) {
  Box box;
  for (int y = inset; y < shot.Height - inset; ++y)
    for (int x = inset; x < shot.Width - inset; ++x) {
      Rgb p = shot.Pixel(x, y);
      if (p[0] < 96 && p[1] < 96 && p[2] < 96) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
  return box;
}

// A 16 x 16 picture: a 12 x 12 block at 2, 2, the rest transparent.
void AddBlock(TImageList& images) {
  TBitmap image(16, 16);
  std::vector<bool> opaque(256, false);
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) {
      image.Pixel(x, y, RGB(kBlock[0], kBlock[1], kBlock[2]));
      opaque[static_cast<size_t>(y * 16 + x)] = true;
    }
  image.Pixel(0, 15, clFuchsia);  // under the mask: must never show
  images.AddWithMask(image, opaque);
}

struct Painting : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  TImageList images{16, 16};
  void SetUp() override {
    application.CreateForm(form);
    form->BorderStyle(TFormBorderStyle::bsNone);
    form->Color(clBtnFace);
    form->SetBounds(0, 0, 400, 300);
    AddBlock(images);
  }
  // The area once the screen shows what pred wants.
  test::Screenshot Shot(int x, int y, int w, int h,
                        const std::function<bool(const test::Screenshot&)>& pred) {
    test::Screenshot shot;
    bool ok = test::PumpUntil([&] {
      shot = test::TestDisplay().Capture(x, y, w, h);
      return pred(shot);
    });
    EXPECT_TRUE(ok) << "the screen never showed the expected picture";
    return shot;
  }
};

TEST_F(Painting, ButtonPlacesGlyphAndCaptionForEachLayout) {
  TEdit focusTaker(form);  // the form's first control takes the focus
  focusTaker.SetBounds(200, 200, 50, 21);
  TsitBitBtn button(form);
  button.Font(kFont);
  button.Caption("Remove");
  button.Images(&images);
  button.ImageIndex(0);
  form->Show();
  TCanvas measure;
  measure.Font = TCanvasFont{kFont.Name, kFont.Height};
  const int tx = measure.TextWidth("Remove"), ty = measure.TextHeight("Remove");
  struct Case {
    TButtonLayout layout;
    int width, height;
  };
  const Case cases[] = {{TButtonLayout::blGlyphLeft, 91, 25},
                        {TButtonLayout::blGlyphRight, 91, 25},
                        {TButtonLayout::blGlyphTop, 75, 50},
                        {TButtonLayout::blGlyphBottom, 75, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    button.SetBounds(10, 10, c.width, c.height);
    button.Layout(c.layout);
    // Unthemed, not the active button: the content is inside the 2-pixel frame.
    TButtonLayoutResult at =
        CalcButtonLayout(c.width - 4, c.height - 4, 16, 16, tx, ty, c.layout, -1, 4);
    const int glyphX = 2 + at.GlyphX + 2, glyphY = 2 + at.GlyphY + 2;
    test::Screenshot shot = Shot(10, 10, c.width, c.height, [&](const test::Screenshot& s) {
      Box b = Find(s, kBlock);
      return b.left == glyphX && b.top == glyphY;
    });
    Box block = Find(shot, kBlock);
    EXPECT_EQ(block.left, glyphX);
    EXPECT_EQ(block.top, glyphY);
    EXPECT_EQ(block.right - block.left, 11);
    // The caption's ink inside its rectangle (glyph bearings aside).
    Box ink = FindDark(shot, 3);
    ASSERT_TRUE(ink.Any());
    const int textX = 2 + at.TextX, textY = 2 + at.TextY;
    EXPECT_GE(ink.left, textX);
    EXPECT_LE(ink.left, textX + 2);
    EXPECT_LE(ink.right, textX + tx);
    EXPECT_GE(ink.right, textX + tx - 3);
    EXPECT_GE(ink.top, textY);
    EXPECT_LE(ink.bottom, textY + ty);
    EXPECT_FALSE(Find(shot, {255, 0, 255}).Any()) << "magenta is transparent";
    EXPECT_EQ(shot.Pixel(glyphX - 2, glyphY + 13), kFace) << "the glyph's transparent corner";
  }
}

TEST_F(Painting, ButtonDisabledDefaultAndFocusedLooks) {
  TEdit focusTaker(form);  // the form's first control takes the focus
  focusTaker.SetBounds(200, 200, 50, 21);
  TsitBitBtn button(form);
  button.Font(kFont);
  button.Caption("OK");
  button.Images(&images);
  button.ImageIndex(0);
  button.SetBounds(10, 10, 91, 25);
  TsitBitBtn other(form);
  other.SetBounds(10, 50, 91, 25);
  form->Show();
  // Enabled, not default: no black frame at the corner.
  test::Screenshot shot =
      Shot(10, 10, 91, 25, [](const test::Screenshot& s) { return Find(s, kBlock).Any(); });
  EXPECT_NE(shot.Pixel(0, 0), kBlack);

  button.Enabled(false);
  shot = Shot(10, 10, 91, 25, [](const test::Screenshot& s) { return !Find(s, kBlock).Any(); });
  // The embossed frame: shadow where the block is, its highlight edge one
  // pixel down and right; the caption in highlight then shadow.
  Box shadow = Find(shot, kShadow);
  ASSERT_TRUE(shadow.Any());
  Box text = Find(shot, kBlack);
  EXPECT_FALSE(text.Any()) << "no black caption when disabled";
  int glyphX = -1;
  for (int x = 0; x < 91 && glyphX < 0; ++x)
    for (int y = 6; y < 18; ++y)
      if (shot.Pixel(x, y) == kShadow && x > 3) {
        glyphX = x;
        break;
      }
  ASSERT_GT(glyphX, 0);
  EXPECT_EQ(shot.Pixel(glyphX + 5, 9), kShadow) << "the block's inside is shadow";
  // Its highlight edge is white, the colour that stands for transparent in
  // the disabled frame: the face shows through.
  EXPECT_EQ(shot.Pixel(glyphX + 12, 9), kFace);

  button.Enabled(true);
  button.Default = true;
  button.Repaint();
  shot = Shot(10, 10, 91, 25, [](const test::Screenshot& s) { return s.Pixel(0, 0) == kBlack; });
  EXPECT_EQ(shot.Pixel(45, 0), kBlack) << "default: the window-frame line all round";
  EXPECT_EQ(shot.Pixel(4, 4), kFace) << "no focus rectangle without the focus";

  button.SetFocus();
  shot =
      Shot(10, 10, 91, 25, [](const test::Screenshot& s) { return s.Pixel(4, 4) == kFocusOnFace; });
  EXPECT_EQ(shot.Pixel(5, 4), kFace) << "every other pixel";
  EXPECT_EQ(shot.Pixel(6, 4), kFocusOnFace);

  // The focus on another button takes the default frame away.
  other.SetFocus();
  shot = Shot(10, 10, 91, 25, [](const test::Screenshot& s) { return s.Pixel(0, 0) != kBlack; });
  EXPECT_NE(shot.Pixel(4, 4), kFocusOnFace);
}

// DrawListItem with every position -1 and the given side text settings.
struct ItemArgs {
  String side;
  bool rightAligned = false;
  int sideLeft = -1;
  bool asLink = false;
  int sideImage = -1;
  int imageIndex = 0;
  bool enabled = true;
};

struct ListItems : Painting {
  std::unique_ptr<TListBox> list;
  ItemArgs args;
  int draws = 0;
  void Open() {
    list = std::make_unique<TListBox>(form);
    list->SetBounds(10, 10, 250, 100);
    list->Font(kFont);
    list->Items() = {"/home/ann/Pictures/Lake.jpg", "/home/ann/Pictures/Dunes.png"};
    list->ItemsChanged();
    list->ItemHeight(16);
    list->Style(TListBoxStyle::lbOwnerDrawFixed);
    list->OnDrawItem = [this](TObject*, int index, TRect rect, TOwnerDrawState) {
      ++draws;
      DrawListItem(list.get(), rect, list->Items()[static_cast<size_t>(index)], tfPath, &images,
                   static_cast<std::int16_t>(args.imageIndex), -1, -1, -1, -1, args.side,
                   args.sideLeft, args.rightAligned, args.enabled, args.asLink, args.sideImage);
    };
    form->Show();
  }
  // Item 0's row (client of the list: 2-pixel border).
  test::Screenshot Row(const std::function<bool(const test::Screenshot&)>& pred) {
    list->Repaint();
    return Shot(12, 12, 246, 16, pred);
  }
};

TEST_F(ListItems, GlyphAndTextPositionsFromTheFontsHeight) {
  Open();
  TCanvas measure;
  measure.Font = TCanvasFont{kFont.Name, kFont.Height};
  const int textTop = (16 - measure.TextHeight("/home/ann/Pictures/Lake.jpg")) / 2;
  test::Screenshot row = Row([](const test::Screenshot& s) { return Find(s, kBlock).Any(); });
  Box block = Find(row, kBlock);
  EXPECT_EQ(block.left, 2 + 2) << "glyph at 2";
  EXPECT_EQ(block.top, 0 + 2) << "glyph at the row's top (16-pixel image in a 16-pixel row)";
  Box ink = FindDark(row);
  ASSERT_TRUE(ink.Any());
  EXPECT_GE(ink.left, 16 + 5);
  EXPECT_LE(ink.left, 16 + 5 + 2);
  EXPECT_GE(ink.top, textTop);
  EXPECT_FALSE(Find(row, {255, 0, 255}).Any());
}

TEST_F(ListItems, SideTextRightAlignedAndTheSideImage) {
  args.side = "link";
  args.rightAligned = true;
  args.asLink = true;
  Open();
  TCanvas measure;
  measure.Font = TCanvasFont{kFont.Name, kFont.Height};
  const int w = list->ItemRect(0).Right, sw = measure.TextWidth("link") + 3;
  // The underline runs the text's width: it ends at W - 4 - SW + width - 1.
  const int end = w - 4 - sw + (sw - 3) - 1;
  test::Screenshot row =
      Row([&](const test::Screenshot& s) { return Find(s, kLinkBlue).right == end; });
  EXPECT_EQ(Find(row, kLinkBlue).right, end);

  // 9999 keeps the image's room but draws nothing there.
  args.sideImage = 9999;
  row = Row([&](const test::Screenshot& s) { return Find(s, kLinkBlue).right == end - 16; });
  EXPECT_EQ(Find(row, kLinkBlue).right, end - 16);
  EXPECT_LT(Find(row, kBlock).right, 20) << "only the glyph at the left";

  // A real side image stands right of the side text.
  args.sideImage = 0;
  row = Row([&](const test::Screenshot& s) { return Find(s, kBlock).right > 100; });
  EXPECT_EQ(Find(row, kBlock).right, w - 4 - 16 + 2 + 11);
}

TEST_F(ListItems, DisabledListBoxDrawsGreyOnTheWindowColourEvenWhenSelected) {
  Open();
  list->ItemIndex(0);
  test::Screenshot row =
      Row([](const test::Screenshot& s) { return s.Pixel(240, 8) == kHighlight; });
  list->Enabled(false);
  row = Row([](const test::Screenshot& s) { return s.Pixel(240, 8) == kWhite; });
  EXPECT_TRUE(Find(row, kShadow).Any()) << "grey text";
  EXPECT_FALSE(Find(row, kHighlight).Any());
  EXPECT_FALSE(Find(row, kBlock).Any()) << "the glyph is drawn greyed";

  // Enabled false from the caller greys an enabled control as well.
  list->Enabled(true);
  args.enabled = false;
  row = Row([](const test::Screenshot& s) {
    return !Find(s, kBlock).Any() && s.Pixel(240, 8) == kWhite;
  });
  EXPECT_TRUE(Find(row, kShadow).Any());
}

TEST_F(Painting, DisabledComboBoxKeepsItsBackgroundBehindTheGlyph) {
  TComboBox combo(form);
  combo.SetBounds(10, 10, 200, 21);
  combo.Font(kFont);
  combo.Items() = {"Random", "In Sequence"};
  combo.ItemIndex(0);
  combo.Style(TComboBoxStyle::csOwnerDrawFixed);
  combo.OnDrawItem = [&](TObject*, int index, TRect rect, TOwnerDrawState) {
    DrawListItem(&combo, rect, combo.Items()[static_cast<size_t>(index)], tfNone, &images, 0, -1,
                 -1, -1, -1, "", -1, false, true, false, -1);
  };
  combo.Enabled(false);
  form->Show();
  test::Screenshot shot =
      Shot(10, 10, 200, 21, [](const test::Screenshot& s) { return Find(s, kShadow).Any(); });
  // Right of the text, inside the field: the face colour the control gave.
  EXPECT_EQ(shot.Pixel(170, 10), kFace);
  // The text's own background is the window colour.
  // (right of the glyph, whose embossed edge is white too)
  EXPECT_TRUE(Find(test::TestDisplay().Capture(10 + 1 + 19, 10 + 3, 100, 15), kWhite).Any());
}

TEST_F(ListItems, UnsupportedControlAndFallBackToPlainDrawing) {
  Open();
  TLabel label(form);
  try {
    DrawListItem(&label, {0, 0, 10, 10}, "x", tfNone, &images, 0, -1, -1, -1, -1, "", -1, false,
                 true, false, -1);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Unsupported Control Type");
  }
  ASSERT_EQ(list->Style(), TListBoxStyle::lbOwnerDrawFixed);
  // Outside the paint cycle the canvas does not draw: the error stays
  // inside, and the list draws plainly for good.
  EXPECT_NO_THROW(DrawListItem(list.get(), {0, 0, 100, 16}, "x", tfNone, &images, 0, -1, -1, -1, -1,
                               "", -1, false, true, false, -1));
  EXPECT_EQ(list->Style(), TListBoxStyle::lbStandard);
  int before = draws;
  test::Screenshot row =
      Row([](const test::Screenshot& s) { return !Find(s, kBlock).Any() && FindDark(s).Any(); });
  EXPECT_EQ(draws, before) << "the handler is not called any more";
  EXPECT_LE(FindDark(row).left, 2 + 3) << "plain text at the left edge";
}

}  // namespace
}  // namespace qv
