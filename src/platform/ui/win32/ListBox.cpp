// List boxes on the system's LISTBOX class, always owner-drawn with fixed
// rows: the standard style draws its text here as the owner-drawn one
// draws through OnDrawItem, on a canvas prepared with the font and the
// entry's colours, composed off screen per entry.
#include "platform/ui/win32/DialogControls.h"
// After the system's headers, which the one above brings.
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

struct ListImpl : ui::ListBoxImpl {
  ListImpl(TCustomListBox* owner, TForm* form) : ui::ListBoxImpl(owner, form) {
    ui::CreateControlWindow(*this, ui::kListBoxDefaults, "LISTBOX",
                            WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                                LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                            WS_EX_CLIENTEDGE);
    SendMessageA(Window, LB_SETITEMHEIGHT, 0, ItemHeight);
  }
  TCustomListBox& List() const { return *static_cast<TCustomListBox*>(Owner); }
  bool Passive() const override { return false; }
  bool WantsKey(WPARAM key) const override { return ui::ListWantsKey(key); }

  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wParam) == LBN_SELCHANGE) {
          TCustomListBox* list = &List();
          ui::Guard([list] { list->Click(); });
          result = 0;
          return true;
        }
        if (HIWORD(wParam) == LBN_DBLCLK) {
          ui::RaiseEvent(List().OnDblClick, &List());
          result = 0;
          return true;
        }
        break;
      case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(ItemHeight);
        result = TRUE;
        return true;
      case WM_DRAWITEM:
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
      case WM_CTLCOLORLISTBOX: {
        // The area below the last entry in the list's colour.
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, ui::ColorRef(List().Color));
        result = reinterpret_cast<LRESULT>(ui::SolidBrush(List().Color));
        return true;
      }
      default:
        break;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  void DrawItem(const DRAWITEMSTRUCT& item) {
    if (ValidIndex(static_cast<int>(item.itemID)) < 0) {
      // An empty list draws only its focus.
      if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
      return;
    }
    TCustomListBox& list = List();
    ui::PaintOwnerDrawnEntry(item, *this, list.Color,
                             Style == TListBoxStyle::lbOwnerDrawFixed ? &list.OnDrawItem : nullptr);
  }

  // The system's list holds the same entries (for its count, keys and
  // accessibility); the texts are the program's.
  void Sync() {
    SendMessageA(Window, WM_SETREDRAW, FALSE, 0);
    const int top = static_cast<int>(SendMessageA(Window, LB_GETTOPINDEX, 0, 0));
    SendMessageA(Window, LB_RESETCONTENT, 0, 0);
    for (const String& item : Items)
      SendMessageA(Window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    const int count = static_cast<int>(Items.size());
    SelectedIndex = std::min(SelectedIndex, count - 1);
    SendMessageA(Window, LB_SETCURSEL, static_cast<WPARAM>(SelectedIndex), 0);
    SendMessageA(Window, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, std::min(top, count - 1))), 0);
    SendMessageA(Window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Window, nullptr, TRUE);
  }

  int Chosen() const override { return ui::ChosenEntry(Window, LB_GETCURSEL); }
  void Choose(int index) override {
    // Entries set through Items() without ItemsChanged are taken over first.
    if (SendMessageA(Window, LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(Items.size())) Sync();
    SelectedIndex = index;
    // Selecting also scrolls the entry into view.
    SendMessageA(Window, LB_SETCURSEL, static_cast<WPARAM>(SelectedIndex), 0);
  }
  void EntriesChanged() override {
    SelectedIndex = Chosen();
    Sync();
  }
  void ItemHeightChanged() override {
    // The system's row height is a byte.
    ItemHeight = std::min(ItemHeight, 255);
    SendMessageA(Window, LB_SETITEMHEIGHT, 0, ItemHeight);
    InvalidateRect(Window, nullptr, TRUE);
  }
  int TopIndex() const override {
    return static_cast<int>(SendMessageA(Window, LB_GETTOPINDEX, 0, 0));
  }
  void TopIndex(int index) override {
    SendMessageA(Window, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(index, 0)), 0);
  }
  int EntriesWidth() const override {
    RECT client{};
    GetClientRect(Window, &client);
    return client.right;
  }

  int SelectedIndex = -1;  // as last set by the program (the system's is the truth)
};

}  // namespace

std::unique_ptr<ui::ListBoxImpl> ui::NewListBox(TCustomListBox* owner, TForm* form) {
  return std::make_unique<ListImpl>(owner, form);
}

}  // namespace qv
