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

void PaintOwnerDrawnEntry(const DRAWITEMSTRUCT& item, EntriesImpl& entries, TColor background,
                          const TDrawItemEvent* ownerDraw) {
  const int index = entries.ValidIndex(static_cast<int>(item.itemID));
  const TOwnerDrawState state = OwnerDrawState(item);
  TCanvas& canvas = entries.Canvas;
  std::function<void(const TRect&)> draw;
  if (ownerDraw && *ownerDraw && index >= 0) {
    draw = [&](const TRect& area) { (*ownerDraw)(entries.Owner, index, area, state); };
  } else if (ownerDraw && *ownerDraw) {
    // An owner-drawn control without an entry here (the closed field with
    // none chosen) shows the entry's background only.
    draw = [&canvas](const TRect& area) { canvas.FillRect(area); };
  }
  OffscreenPaint paint(item.hDC, item.rcItem);
  canvas.SetTarget(paint.Target());
  const TRect rect{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
  DrawEntry(canvas, rect, entries.Font, background, state,
            index >= 0 ? entries.Items[static_cast<size_t>(index)] : String(), draw);
  canvas.SetTarget(nullptr);
  paint.Present();
}

bool ListWantsKey(WPARAM key) { return key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE; }

int ChosenEntry(::HWND window, UINT getCurSel) {
  const LRESULT index = SendMessageA(window, getCurSel, 0, 0);
  static_assert(LB_ERR == CB_ERR);
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

}  // namespace qv::ui
