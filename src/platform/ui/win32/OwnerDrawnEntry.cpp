// The entries of the owner-drawn list box and drop-down list, painted alike.
#include "platform/ui/win32/DialogControls.h"

namespace qv::ui {

TOwnerDrawState OwnerDrawState(const DRAWITEMSTRUCT& item) {
  TOwnerDrawState state = 0;
  if (item.itemState & ODS_SELECTED) state |= odSelected;
  if (item.itemState & ODS_FOCUS) state |= odFocused;
  if (item.itemState & ODS_COMBOBOXEDIT) state |= odComboBoxEdit;
  if ((item.itemState & ODS_DISABLED) || !IsWindowEnabled(item.hwndItem)) state |= odDisabled;
  return state;
}

void PaintOwnerDrawnEntry(const DRAWITEMSTRUCT& item, TCanvas& canvas, const TFont& font,
                          TColor background, TOwnerDrawState state, const String* text,
                          const std::function<void(const TRect&)>& ownerDraw) {
  OffscreenPaint paint(item.hDC, item.rcItem);
  canvas.SetTarget(paint.Target());
  const bool selected = state & odSelected;
  canvas.Font = TCanvasFont{font.Name, font.Height, clWindowText, font.Bold, false};
  canvas.BrushColor = selected ? clHighlight : background;
  canvas.Font.Color = selected ? clHighlightText : clWindowText;
  const TRect rect{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
  if (ownerDraw && text) {
    Guard([&] { ownerDraw(rect); });
  } else if (ownerDraw) {
    Guard([&] { canvas.FillRect(rect); });
  } else {
    Guard([&] {
      if (state & odDisabled) canvas.Font.Color = clGrayText;
      canvas.FillRect(rect);
      const String shown = text ? *text : String();
      canvas.TextOut(rect.Left + 2, rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(shown)) / 2,
                     shown);
    });
  }
  if (state & odFocused) Guard([&] { canvas.DrawFocusRect(rect); });
  canvas.SetTarget(nullptr);
  paint.Present();
}

}  // namespace qv::ui
