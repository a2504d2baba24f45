// The drop-down list on the system's COMBOBOX class (CBS_DROPDOWNLIST),
// owner-drawn with fixed rows: the field and the entries of the dropped
// list are drawn here, through OnDrawItem in csOwnerDrawFixed. The plain
// csDropDown style shows the entry and takes no typing, as on Linux.
#include "platform/ui/win32/DialogControls.h"
// After the system's headers, which the one above brings.
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

constexpr int kVisibleEntries = 8;
// The field's 3-D edge, above and below.
constexpr int kFieldEdges = 6;

struct ComboImpl : ui::ComboBoxImpl {
  ComboImpl(TComboBox* owner, TForm* form) : ui::ComboBoxImpl(owner, form) {
    ui::CreateControlWindow(*this, ui::kComboBoxDefaults, "COMBOBOX",
                            WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                CBS_HASSTRINGS);
    ApplyHeights();
  }
  TComboBox& Combo() const { return *static_cast<TComboBox*>(Owner); }
  bool Passive() const override { return false; }
  bool WantsKey(WPARAM key) const override { return ui::ListWantsKey(key); }

  int EntryHeight() const { return std::max(Font.Height + 5, 13); }

  // The closed field is the control's height; the window is taller by the
  // dropped list, which the system cuts to the entries there are.
  void ApplyHeights() {
    SendMessageA(Window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 std::max(Height - kFieldEdges, 1));
    SendMessageA(Window, CB_SETITEMHEIGHT, 0, EntryHeight());
    BoundsChanged();
  }

  void BoundsChanged() override {
    MoveWindow(Window, Left, Top, Width, Height + kVisibleEntries * EntryHeight() + 2, TRUE);
  }

  void FontChanged() override {
    TControl::Impl::FontChanged();
    ApplyHeights();
  }

  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
          ui::RaiseEvent(Combo().OnChange, &Combo());
          result = 0;
          return true;
        }
        break;
      case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        measure->itemHeight = static_cast<UINT>(
            measure->itemID == static_cast<UINT>(-1) ? std::max(Height - kFieldEdges, 1)
                                                     : EntryHeight());
        result = TRUE;
        return true;
      }
      case WM_DRAWITEM:
        ui::PaintOwnerDrawnEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *this,
                                 IsWindowEnabled(Window) ? clWindow : clBtnFace,
                                 Style == TComboBoxStyle::csOwnerDrawFixed ? &Combo().OnDrawItem
                                                                           : nullptr);
        result = TRUE;
        return true;
      default:
        break;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  void Sync(int selected) {
    SendMessageA(Window, CB_RESETCONTENT, 0, 0);
    for (const String& item : Items)
      SendMessageA(Window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageA(Window, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  }

  int Chosen() const override { return ui::ChosenEntry(Window, CB_GETCURSEL); }
  void Choose(int index) override {
    // Entries set through Items() without ItemsChanged are taken over first.
    if (SendMessageA(Window, CB_GETCOUNT, 0, 0) != static_cast<LRESULT>(Items.size())) Sync(-1);
    SendMessageA(Window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  void EntriesChanged() override { Sync(std::min(Chosen(), static_cast<int>(Items.size()) - 1)); }
  void DropDown() override { SendMessageA(Window, CB_SHOWDROPDOWN, TRUE, 0); }
};

}  // namespace

std::unique_ptr<ui::ComboBoxImpl> ui::NewComboBox(TComboBox* owner, TForm* form) {
  return std::make_unique<ComboImpl>(owner, form);
}

}  // namespace qv
