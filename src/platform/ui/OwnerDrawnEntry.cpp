// How an entry of a list or drop-down list is drawn, on every system.
#include "platform/ui/private/OwnerDrawnEntry.h"

#include "platform/ui/private/FormParts.h"

namespace qv::ui {

void DrawEntry(TCanvas& canvas, const TRect& rect, const TFont& font, TColor background,
               TOwnerDrawState state, const String& text,
               const std::function<void(const TRect&)>& ownerDraw) {
  const bool selected = state & odSelected;
  // The font, brush and text colour are set before the owner's handler runs, so it draws on a
  // canvas already prepared with the entry's colours.
  canvas.Font = TCanvasFont{font.Name, font.Height, clWindowText, font.Bold, false};
  canvas.BrushColor = selected ? clHighlight : background;
  canvas.Font.Color = selected ? clHighlightText : clWindowText;
  if (ownerDraw) {
    Guard([&] { ownerDraw(rect); });
  } else {
    // The default drawing greys a disabled entry's text, fills the rectangle and centres the text
    // vertically with a 2-pixel left margin.
    Guard([&] {
      if (state & odDisabled) canvas.Font.Color = clGrayText;
      canvas.FillRect(rect);
      canvas.TextOut(rect.Left + 2,
                     rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(text)) / 2, text);
    });
  }
  // The focus rectangle comes after either path, so a handler cannot paint over it; each step is
  // guarded on its own.
  if (state & odFocused) Guard([&] { canvas.DrawFocusRect(rect); });
}

}  // namespace qv::ui
