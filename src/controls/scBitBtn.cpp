/*
 * Provides the standard kinds' settings, the glyph-and-caption layout arithmetic and an
 * owner-drawn button using both. The glyph lives in a TButtonGlyph and comes from a strip set
 * directly or from one image of Images, which BuildGlyphFromImages turns into a two-frame strip of
 * normal and disabled looks. Each setter that changes the look ends in Changed, which repaints;
 * DrawItem then measures glyph and caption, lets CalcButtonLayout place them and draws. Kind
 * copies a kind's caption, result and default/cancel flags.
 */
#include "controls/scBitBtn.h"

#include <algorithm>

#include "controls/ButtonGlyph.h"

namespace qv {

namespace {

// Indexed by the TBitBtnKind value, so the rows must stay in the enum's order, one per kind.
const TBitBtnKindInfo kKinds[] = {
    {"", mrNone, false, false},        {"OK", mrOk, true, false},
    {"Cancel", mrCancel, false, true}, {"Help", mrNone, false, false},
    {"Yes", mrYes, true, false},       {"No", mrNo, false, true},
    {"Close", mrOk, false, false},     {"Abort", mrAbort, false, false},
    {"Retry", mrRetry, false, false},  {"Ignore", mrIgnore, false, false},
    {"All", mrAll, false, false},
};

}  // namespace

const TBitBtnKindInfo& BitBtnKindInfo(TBitBtnKind kind) { return kKinds[static_cast<int>(kind)]; }

TButtonLayoutResult CalcButtonLayout(int cx, int cy, int gx, int gy, int tx, int ty,
                                     TButtonLayout layout, int margin, int spacing) {
  TButtonLayoutResult r{};
  bool horizontal = layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
  if (horizontal) {
    // Across the layout direction both items are centred, rounding up: cy 30 and a glyph 16 high
    // gives 7.
    r.GlyphY = (cy - gy + 1) / 2;
    r.TextY = (cy - ty + 1) / 2;
  } else {
    r.GlyphX = (cx - gx + 1) / 2;
    r.TextX = (cx - tx + 1) / 2;
  }
  // With no caption or no glyph there is nothing to space apart.
  if (tx == 0 || gx == 0) spacing = 0;
  int c = horizontal ? cx : cy, g = horizontal ? gx : gy, t = horizontal ? tx : ty;
  if (margin == -1) {
    if (spacing == -1) {
      // Both -1: margin, gap and the space after the caption share the slack equally, e.g. c 100,
      // glyph 16, text 40 gives margin and spacing 14.
      margin = (c - (g + t)) / 3;
      spacing = margin;
    } else {
      // Margin -1 with a fixed spacing centres the pair: (100 - 60 + 1) / 2 = 20 for spacing 4.
      margin = (c - (g + spacing + t) + 1) / 2;
    }
  } else if (spacing == -1) {
    // Fixed margin with spacing -1 puts the caption midway in the rest, e.g. margin 10 gives ((100
    // - 26) - 40) / 2 = 17.
    spacing = ((c - (margin + g)) - t) / 2;
  }
  switch (layout) {
    case TButtonLayout::blGlyphLeft:
      r.GlyphX = margin;
      r.TextX = r.GlyphX + gx + spacing;
      break;
    case TButtonLayout::blGlyphRight:
      r.GlyphX = cx - margin - gx;
      r.TextX = r.GlyphX - spacing - tx;
      break;
    case TButtonLayout::blGlyphTop:
      r.GlyphY = margin;
      r.TextY = r.GlyphY + gy + spacing;
      break;
    case TButtonLayout::blGlyphBottom:
      r.GlyphY = cy - margin - gy;
      r.TextY = r.GlyphY - spacing - ty;
      break;
  }
  return r;
}

TsitBitBtn::TsitBitBtn(TForm* owner)
    : TOwnerDrawButton(owner), FGlyph(std::make_unique<TButtonGlyph>()) {
  FGlyph->OnChange = [this] { Changed(); };
}

TsitBitBtn::~TsitBitBtn() = default;

void TsitBitBtn::Changed() { Repaint(); }

void TsitBitBtn::Images(TImageList* images) {
  if (images == FImages) return;
  FImages = images;
  BuildGlyphFromImages();
}

void TsitBitBtn::ImageIndex(int index) {
  if (index == FImageIndex) return;
  FImageIndex = index;
  BuildGlyphFromImages();
}

const TBitmap& TsitBitBtn::Glyph() const { return FGlyph->Glyph(); }

void TsitBitBtn::Glyph(const TBitmap& strip) {
  FGlyph->Glyph(strip);
  // Frames are taken as square: 64 x 16 gives 4 frames, 80 x 16 falls back to 1, and a width that
  // is no multiple of the height keeps the previous count.
  if (!strip.Empty() && strip.Height() > 0 && strip.Width() % strip.Height() == 0) {
    int frames = strip.Width() / strip.Height();
    FGlyph->NumGlyphs(frames >= 1 && frames <= 4 ? frames : 1);
  }
  // From here on Kind reports bkCustom.
  FModifiedGlyph = true;
  Changed();
}

int TsitBitBtn::NumGlyphs() const { return FGlyph->NumGlyphs(); }
void TsitBitBtn::NumGlyphs(int count) {
  if (count <= 0) return;
  FGlyph->NumGlyphs(std::min(count, 4));
}

void TsitBitBtn::BuildGlyphFromImages() {
  // Errors leave the glyph as far as it got.
  try {
    // Starts from an empty glyph, which is what remains without a list or with an index outside
    // it; going through Glyph also sets FModifiedGlyph.
    Glyph(TBitmap());
    if (!FImages || FImageIndex < 0 || FImageIndex >= FImages->Count()) return;
    int w = FImages->Width(), h = FImages->Height();
    TBitmap normal(w, h);
    normal.Canvas().BrushColor = clFuchsia;
    normal.Canvas().FillRect({0, 0, w, h});
    FImages->DrawingStyle = TDrawingStyle::dsTransparent;
    FImages->Draw(normal.Canvas(), 0, 0, FImageIndex);
    TBitmap second(w, h);
    FImages->DrawingStyle = TDrawingStyle::dsNormal;
    FImages->Draw(second.Canvas(), 0, 0, FImageIndex);
    TBitmap disabled = second;
    disabled.Canvas().DrawDisabled(0, 0, second);
    // The strip becomes twice as wide with the disabled frame in its right half: a 16 x 16 image
    // gives 32 x 16, the two frames Kind sets.
    normal.SetSize(2 * w, h);
    normal.Canvas().Draw(w, 0, disabled);
    FGlyph->Glyph(normal);  // NumGlyphs stays as it is
  } catch (...) {
  }
}

TBitBtnKind TsitBitBtn::Kind() {
  if (FKind != TBitBtnKind::bkCustom &&
      (Caption() != BitBtnKindInfo(FKind).Caption || FModifiedGlyph))
    FKind = TBitBtnKind::bkCustom;
  return FKind;
}

void TsitBitBtn::Kind(TBitBtnKind kind) {
  if (kind == FKind) return;
  if (kind != TBitBtnKind::bkCustom) {
    const TBitBtnKindInfo& info = BitBtnKindInfo(kind);
    Default = info.Default;
    Cancel = info.Cancel;
    Caption(info.Caption);
    ModalResult = info.ModalResult;
    // Images are expected in kind order from bkOK at index 0; this rebuild sets FModifiedGlyph
    // through Glyph, so the flag is cleared only afterwards.
    ImageIndex(static_cast<int>(kind) - 1);
    NumGlyphs(2);
    FModifiedGlyph = false;
  }
  FKind = kind;
  Changed();
}

void TsitBitBtn::Layout(TButtonLayout layout) {
  if (layout == FLayout) return;
  FLayout = layout;
  Changed();
}
void TsitBitBtn::Margin(int margin) {
  if (margin == FMargin || margin < -1) return;
  FMargin = margin;
  Changed();
}
void TsitBitBtn::Spacing(int spacing) {
  if (spacing == FSpacing) return;
  FSpacing = spacing;
  Changed();
}
void TsitBitBtn::Style(TButtonStyle style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TsitBitBtn::Click() {
  TForm* form = ParentForm();
  // Reads FKind, not Kind(), so a bkClose button closes the form even after its caption changed,
  // and OnClick then does not run.
  if (FKind == TBitBtnKind::bkClose && form) {
    form->Close();
    return;
  }
  // bkHelp: this platform has no help topics, so it clicks as usual.
  TOwnerDrawButton::Click();
}

void TsitBitBtn::DrawItem(TCanvas& canvas, TOwnerDrawState state) {
  const int w = Width(), h = Height();
  const bool disabled = state & odDisabled;
  const bool down = !disabled && (state & odSelected);
  const bool focused = state & odFocused;
  const bool active = Active();
  canvas.BrushColor = clBtnFace;
  canvas.FillRect({0, 0, w, h});
  TRect r{0, 0, w, h};
  if (active || focused) {
    canvas.BrushColor = clWindowFrame;
    canvas.FrameRect(r);
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  if (down) {
    canvas.PenColor = clBtnShadow;
    canvas.BrushColor = clBtnFace;
    canvas.Rectangle(r);
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  } else {
    canvas.DrawButtonFrame(r, false);
  }
  // An active button's area is reset to the 1-pixel inset; a pressed one is then shifted one pixel
  // down and right without shrinking.
  if (active) r = {1, 1, w - 1, h - 1};
  if (down) r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};

  // Glyph and caption.
  TButtonState glyphState = disabled ? TButtonState::bsDisabled
                            : down   ? TButtonState::bsDown
                                     : TButtonState::bsUp;
  // The frame width is the strip's width divided by NumGlyphs: 64 wide with 4 frames gives a
  // 16-pixel glyph.
  int gx = 0, gy = 0;
  if (!FGlyph->Glyph().Empty()) {
    gx = FGlyph->Glyph().Width() / FGlyph->NumGlyphs();
    gy = FGlyph->Glyph().Height();
  }
  const TFont& font = Font();
  canvas.Font = TCanvasFont{font.Name, font.Height, font.Color, font.Bold, false};
  String caption = Caption();
  std::vector<String> lines = TextLines(caption);
  int tx = 0, ty = 0;
  // The caption block is as wide as its widest line and as tall as one line times the line count.
  if (!caption.empty()) {
    int lineHeight = canvas.TextHeight(caption);
    for (const String& line : lines) tx = std::max(tx, canvas.TextWidth(line));
    ty = lineHeight * static_cast<int>(lines.size());
  }
  TButtonLayoutResult at = CalcButtonLayout(r.Right - r.Left, r.Bottom - r.Top, gx, gy, tx, ty,
                                            FLayout, FMargin, FSpacing);
  if (gx > 0) FGlyph->Draw(canvas, r.Left + at.GlyphX, r.Top + at.GlyphY, glyphState);
  if (!caption.empty()) {
    int lineHeight = ty / static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // Each line centred in the caption's rectangle.
      int lx = r.Left + at.TextX + (tx - canvas.TextWidth(lines[i])) / 2;
      int ly = r.Top + at.TextY + static_cast<int>(i) * lineHeight;
      // A disabled caption is drawn twice: a highlight copy one pixel down and right, then the
      // shadow-coloured text over it.
      if (disabled) {
        canvas.Font.Color = clBtnHighlight;
        canvas.TextOutTransparent(lx + 1, ly + 1, lines[i]);
        canvas.Font.Color = clBtnShadow;
      }
      canvas.TextOutTransparent(lx, ly, lines[i]);
    }
  }
  if (active && focused) canvas.DrawFocusRect({4, 4, w - 4, h - 4});
}

}  // namespace qv
