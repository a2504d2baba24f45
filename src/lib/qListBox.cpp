/*
 * Draws one owner-drawn item of a combo box, list box or file list box on the control's canvas.
 * DrawListItem first resolves each -1 position from the glyph size, the row height and the
 * side-text width. It then shortens the text with FitTextToWidth or FitPathToWidth and paints the
 * background, glyph, text, side text and side image. Combo boxes get their glyph before the text,
 * and the two list kinds after it.
 */
#include "lib/qListBox.h"

#include "lib/QRoutine.h"
#include "lib/QWindowsFuncs.h"
#include "platform/core/SysUtils.h"

namespace qv {

namespace {

// The control's outer width and its font, for shortening a path.
class ControlTextMeter : public TWindowTextMeter {
 public:
  // Measures on its own canvas, set to the control's font name, height and boldness, so path
  // shortening uses that font's text widths.
  explicit ControlTextMeter(TControl& control) : FControl(control) {
    const TFont& font = control.Font();
    FCanvas.Font = TCanvasFont{font.Name, font.Height, clWindowText, font.Bold, false};
  }
  // The width offered is the whole control's, not the item rectangle's.
  int OuterWidth() override { return FControl.Width(); }
  std::optional<int> TextExtent(const String& text) override { return FCanvas.TextWidth(text); }

 private:
  TControl& FControl;
  TCanvas FCanvas;
};

void DrawGlyph(TCanvas& canvas, const TRect& rect, TImageList* images, int imageIndex,
               TBitmap* bitmap, int glyphLeft, int glyphTop, bool enabled) {
  // An image list wins over a bitmap; with neither, nothing is drawn.
  if (images)
    images->Draw(canvas, rect.Left + glyphLeft, rect.Top + glyphTop, imageIndex, enabled);
  else if (bitmap)
    canvas.Draw(rect.Left + glyphLeft, rect.Top + glyphTop, *bitmap);
}

}  // namespace

void DrawListItem(TControl* control, TRect rect, const String& textIn, std::uint8_t fitMode,
                  TImageList* images, std::int16_t imageIndex, TBitmap* bitmap,
                  std::int32_t textLeft, std::int32_t textTop, std::int32_t glyphLeft,
                  std::int32_t glyphTop, const String& sideText, std::int32_t sideTextLeft,
                  bool sideTextRightAligned, bool enabled, bool sideTextAsLink,
                  std::int32_t sideImageIndex) {
  auto* combo = dynamic_cast<TComboBox*>(control);
  auto* list = dynamic_cast<TListBox*>(control);
  auto* fileList = dynamic_cast<TFileListBox*>(control);
  // kind 0 is a combo box, 1 a list box and 2 a file list box. The exception is raised before the
  // try below, so it reaches the caller and leaves the style unchanged.
  int kind = combo ? 0 : list ? 1 : fileList ? 2 : -1;
  if (kind < 0) throw Exception("Unsupported Control Type");
  TCanvas& canvas = combo ? combo->Canvas() : list ? list->Canvas() : fileList->Canvas();
  try {
    String text = textIn;
    const int w = RectWidth(rect), h = RectHeight(rect);
    bool hasGlyph = false;
    int gw = 0, gh = 0;
    if (images) {
      // A glyph counts from an image list only with a non-negative index, and from a bitmap only
      // when the bitmap is wider than one pixel.
      hasGlyph = imageIndex >= 0;
      gw = images->Width();
      gh = images->Height();
    } else if (bitmap) {
      hasGlyph = bitmap->Width() > 1;
      gw = bitmap->Width();
      gh = bitmap->Height();
    }
    if (hasGlyph) {
      if (textLeft == -1) textLeft = gw + 5;
      if (glyphLeft == -1) glyphLeft = 2;
      // A 20-pixel row with a 16 by 16 glyph gets glyphTop 2 and textLeft 21.
      if (glyphTop == -1) glyphTop = (h - gh) / 2;
    } else if (textLeft == -1) {
      textLeft = 4;
    }
    if (textTop == -1) textTop = (h - canvas.TextHeight(text)) / 2;
    // The side text gets 3 pixels of spacing. A 50-pixel side text, right-aligned in a 200-pixel
    // row, starts at 200 - 4 - 53 = 143.
    int sw = sideText.empty() ? 0 : canvas.TextWidth(sideText) + 3;
    int sx;
    if (sideTextRightAligned)
      sx = (sideTextLeft == -1 ? w - 4 : sideTextLeft) - sw;
    else
      sx = sideTextLeft == -1 ? w - 100 : sideTextLeft;
    int six = -1;
    if (sideImageIndex > -1 && images) {
      // The side text moves left by one glyph width, and the side image goes at the end of its
      // box. A sideImageIndex of 9999 keeps this room but draws no image.
      sx -= gw;
      six = sx + sw;
    }
    // A disabled control draws the item disabled even when the caller passes enabled.
    if (enabled) enabled = control->Enabled();
    if (fitMode == tfEnd) {
      // With sx 143 from the example above and textLeft 21, the text must fit in 118 pixels.
      int maxWidth = sideText.empty() ? w - textLeft : sx - textLeft - 4;
      text = FitTextToWidth(canvas, text, maxWidth);
    } else if (fitMode == tfPath) {
      ControlTextMeter meter(*control);
      // Paths are fitted to the whole control width with no margin, not to the space before the
      // side text.
      text = FitPathToWidth(&meter, text, 0, "");
    }
    // Disabled list items get a window-coloured background; a combo box keeps the canvas brush.
    if (kind != 0 && !enabled) canvas.BrushColor = clWindow;
    canvas.FillRect(rect);
    if (kind == 0)
      DrawGlyph(canvas, rect, images, imageIndex, bitmap, glyphLeft, glyphTop, enabled);
    if (!enabled) {
      canvas.BrushColor = clWindow;
      canvas.Font.Color = clGrayText;
    }
    canvas.TextOut(rect.Left + textLeft, rect.Top + textTop, text);
    if (!sideText.empty()) {
      if (sideTextAsLink) {
        canvas.Font.Color = clBlue;
        canvas.Font.Bold = false;
        canvas.Font.Underline = true;
      }
      canvas.TextOut(rect.Left + sx, rect.Top + textTop, sideText);
    }
    if (kind != 0) {
      DrawGlyph(canvas, rect, images, imageIndex, bitmap, glyphLeft, glyphTop, enabled);
      if (six > -1 && sideImageIndex != 9999 && images)
        images->Draw(canvas, rect.Left + six, rect.Top + glyphTop, sideImageIndex, enabled);
    }
  } catch (...) {
    // Plain drawing from now on: the platform draws the items itself.
    if (combo) combo->Style(TComboBoxStyle::csDropDown);
    if (list) list->Style(TListBoxStyle::lbStandard);
    if (fileList) fileList->Style(TListBoxStyle::lbStandard);
  }
}

void DrawListItem(TControl* control, TRect rect, const String& text, std::uint8_t fitMode,
                  TImageList* images, std::int16_t imageIndex, std::int32_t textLeft,
                  std::int32_t textTop, std::int32_t glyphLeft, std::int32_t glyphTop,
                  const String& sideText, std::int32_t sideTextLeft, bool sideTextRightAligned,
                  bool enabled, bool sideTextAsLink, std::int32_t sideImageIndex) {
  // Forwards with a null bitmap, so only the image list can supply a glyph.
  DrawListItem(control, rect, text, fitMode, images, imageIndex, nullptr, textLeft, textTop,
               glyphLeft, glyphTop, sideText, sideTextLeft, sideTextRightAligned, enabled,
               sideTextAsLink, sideImageIndex);
}

}  // namespace qv
