// The entries of the owner-drawn list box and drop-down list on Win32: the
// system's item state, and each entry composed off screen by the shared
// rule (ui/OwnerDrawnEntry.cpp).
#include "platform/ui/win32/DialogControls.h"
// After the system's headers, which the one above brings.
#include "platform/ui/private/ItemControls.h"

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
  const TRect rect{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
  // An owner-drawn control without an entry here (the closed field with
  // none chosen) shows the entry's background only.
  std::function<void(const TRect&)> draw = ownerDraw;
  if (ownerDraw && !text) draw = [&canvas](const TRect& area) { canvas.FillRect(area); };
  DrawEntry(canvas, rect, font, background, state, text ? *text : String(), draw);
  canvas.SetTarget(nullptr);
  paint.Present();
}

}  // namespace qv::ui
