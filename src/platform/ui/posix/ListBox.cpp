/*
 * Implements the list box for FLTK. ListImpl holds the state shared with the generic list code:
 * the selection and top entry here, and the items, item height, style and font from
 * ui::ListBoxImpl. ListWidget is an Fl_Group with a vertical scroll bar child, and it draws and
 * handles input against that state. Every change of entries, item height, top or selection goes
 * through Update. Update clamps the indices, shows or hides the bar, syncs its range and redraws.
 * Clicks and keys select through Select, which scrolls the entry into view and calls the owner's
 * Click only when the index changed.
 */
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros stay out of them.
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/ListKeys.h"
#include "platform/ui/private/ControlDefaults.h"
#include "platform/ui/private/FormParts.h"
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

// Width of the sunken frame on each side; entries and the scroll bar sit inside it.
constexpr int kBorder = 2;
// The scroll bar's width, a system metric.
int ScrollWidth() { return ScaledToScreen(16); }

class ListWidget;

struct ListImpl : ui::ListBoxImpl {
  ListImpl(TCustomListBox* owner, TForm* form);
  bool Passive() const override { return false; }
  int Chosen() const override { return ItemIndex; }
  void Choose(int index) override;
  void EntriesChanged() override;
  void ItemHeightChanged() override;
  int TopIndex() const override { return FirstShown; }
  void TopIndex(int index) override;
  int EntriesWidth() const override;
  ListWidget* List;
  // -1 means no entry is selected; Update only ever lowers it, to count - 1, so emptying the list
  // brings it back to -1.
  int ItemIndex = -1;
  int FirstShown = 0;  // the entry at the top
};

class ListWidget : public Fl_Group {
 public:
  ListWidget(TCustomListBox& owner, ListImpl& impl)
      : Fl_Group(0, 0, ui::kListBoxDefaults.Width, ui::kListBoxDefaults.Height),
        FOwner(owner),
        FImpl(impl) {
    // The height 10 is a placeholder; Update places the bar against the right border at the client
    // height.
    FScroll = new Fl_Scrollbar(0, 0, ScrollWidth(), 10);
    FScroll->type(FL_VERTICAL);
    FScroll->callback(
        [](Fl_Widget* w, void* self) {
          auto* list = static_cast<ListWidget*>(self);
          // Dragging the bar sets the top entry straight from its value, which Update keeps within
          // 0..count - Rows.
          list->FImpl.FirstShown = static_cast<Fl_Scrollbar*>(w)->value();
          list->redraw();
        },
        this);
    end();
    // No resizable child, so the group never stretches the scroll bar by its own rules; Update
    // positions it.
    resizable(nullptr);
    box(FL_NO_BOX);
  }

  int ClientWidth() const {
    // The client area loses the bar's width only while the bar is shown; e.g. w 120 with a
    // 16-pixel bar: 120 - 4 - 16 = 100.
    return std::max(0, w() - 2 * kBorder - (FScroll->visible() ? ScrollWidth() : 0));
  }
  int ClientHeight() const { return std::max(0, h() - 2 * kBorder); }
  // Always at least one row, and a zero item height is treated as 1; e.g. h 104, item height 20:
  // (104 - 4) / 20 = 5 rows.
  int Rows() const { return std::max(1, ClientHeight() / std::max(1, FImpl.ItemHeight)); }

  void Update() {
    int count = static_cast<int>(FImpl.Items.size());
    FImpl.ItemIndex = std::min(FImpl.ItemIndex, count - 1);
    // Example: 12 items and 5 rows: the top may range from 0 to 7, so the last row can show item
    // 11.
    int maxTop = std::max(0, count - Rows());
    FImpl.FirstShown = std::clamp(FImpl.FirstShown, 0, maxTop);
    if (count > Rows())
      FScroll->show();
    else
      FScroll->hide();
    FScroll->resize(x() + w() - kBorder - ScrollWidth(), y() + kBorder, ScrollWidth(),
                    ClientHeight());
    // The slider spans Rows out of max(count, Rows) entries, starting at the top entry.
    FScroll->value(FImpl.FirstShown, Rows(), 0, std::max(count, Rows()));
    FScroll->linesize(1);
    redraw();
  }

  void ScrollIntoView(int index) {
    if (index < 0) return;
    if (index < FImpl.FirstShown) FImpl.FirstShown = index;
    // Example: top 0, 5 rows, index 7: the top becomes 3, so rows show entries 3 to 7.
    if (index >= FImpl.FirstShown + Rows()) FImpl.FirstShown = index - Rows() + 1;
    Update();
  }

  void draw() override {
    // Entries are drawn inside the sunken frame first; the scroll bar child is then drawn over
    // them.
    ui::ComposeSunkenField(*this, [this](TCanvas& frame, const TRect&) { DrawEntries(frame); });
    if (w() > 0 && h() > 0 && FScroll->visible()) draw_child(*FScroll);
  }

  void DrawEntries(TCanvas& frame) {
    bool enabled = active_r();
    frame.BrushColor = FOwner.Color;
    frame.FillRect({kBorder, kBorder, kBorder + ClientWidth(), kBorder + ClientHeight()});
    FImpl.Canvas.SetTarget(ui::SurfaceTarget(kBorder, kBorder, ClientWidth(), ClientHeight()));
    bool focused = Fl::focus() == this;
    int count = static_cast<int>(FImpl.Items.size());
    // The loop goes one row past the last full row (<=), so a partly visible bottom entry is
    // painted too.
    for (int i = FImpl.FirstShown; i < count && i <= FImpl.FirstShown + Rows(); ++i) {
      TRect rect = FOwner.ItemRect(i);
      TOwnerDrawState state = 0;
      if (i == FImpl.ItemIndex) state |= odSelected;
      if (!enabled) state |= odDisabled;
      if (focused && i == FImpl.ItemIndex) state |= odFocused;
      DrawItem(i, rect, state);
    }
    FImpl.Canvas.SetTarget(nullptr);
  }

  void DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    std::function<void(const TRect&)> ownerDraw;
    // Owner drawing is used only for lbOwnerDrawFixed with a handler set; otherwise ownerDraw
    // stays empty for DrawEntry.
    if (FImpl.Style == TListBoxStyle::lbOwnerDrawFixed && FOwner.OnDrawItem)
      ownerDraw = [&](const TRect& area) { FOwner.OnDrawItem(&FOwner, index, area, state); };
    ui::DrawEntry(FImpl.Canvas, rect, FImpl.Font, FOwner.Color, state,
                  FImpl.Items[static_cast<size_t>(index)], ownerDraw);
  }

  int handle(int event) override {
    if (ui::RedrawOnFocusChange(*this, event)) return 1;
    switch (event) {
      case FL_PUSH: {
        // Clicks on a shown scroll bar go to the group, which passes them on to the bar.
        if (FScroll->visible() && Fl::event_inside(FScroll)) return Fl_Group::handle(event);
        if (Fl::visible_focus()) take_focus();
        // Example: click 47 pixels below the widget's top, border 2, item height 20, top 3: 45 /
        // 20 + 3 = 5. A click below the last entry selects nothing but is still consumed.
        int row =
            (Fl::event_y() - y() - kBorder) / std::max(1, FImpl.ItemHeight) + FImpl.FirstShown;
        if (row >= 0 && row < static_cast<int>(FImpl.Items.size())) {
          Select(row);
          // event_clicks above 0 marks a double click; resetting it keeps a third click from
          // counting as another double click.
          if (Fl::event_clicks() > 0 && FOwner.OnDblClick) {
            Fl::event_clicks(0);
            ui::Guard([this] { FOwner.OnDblClick(&FOwner); });
          }
        }
        return 1;
      }
      case FL_MOUSEWHEEL:
        // Three entries per wheel step; Update clamps the result to the valid range.
        FImpl.FirstShown += Fl::event_dy() * 3;
        Update();
        return 1;
      case FL_KEYBOARD: {
        const int count = static_cast<int>(FImpl.Items.size());
        const auto index = ui::ListKeyTarget(Fl::event_key(), FImpl.ItemIndex, count, Rows());
        // Keys ListKeyTarget does not claim go to the group.
        if (!index) return Fl_Group::handle(event);
        // With no items the key is consumed but nothing is selected, since the target would be -1
        // or 0.
        if (count > 0) Select(*index);
        return 1;
      }
      default:
        return Fl_Group::handle(event);
    }
  }

  void Select(int index) {
    bool changed = index != FImpl.ItemIndex;
    FImpl.ItemIndex = index;
    ScrollIntoView(index);
    // Click runs after the view has scrolled, so its handler sees the new top entry.
    if (changed) ui::Guard([this] { FOwner.Click(); });
  }

  void resize(int x, int y, int w, int h) override {
    // Fl_Widget::resize rather than the group's, so the scroll bar is not moved by the group;
    // Update places it.
    Fl_Widget::resize(x, y, w, h);
    Update();
  }

 private:
  TCustomListBox& FOwner;
  ListImpl& FImpl;
  Fl_Scrollbar* FScroll;
};

ListImpl::ListImpl(TCustomListBox* owner, TForm* form) : ui::ListBoxImpl(owner, form) {
  List = new ListWidget(*owner, *this);
  Widget = List;
  Font = ui::kListBoxDefaults.Font;
}

void ListImpl::Choose(int index) {
  // Unlike a user's selection this fires no Click. The index is not range-checked here; Update
  // only lowers values that are too large.
  ItemIndex = index;
  List->ScrollIntoView(ItemIndex);
}
void ListImpl::EntriesChanged() { List->Update(); }
void ListImpl::ItemHeightChanged() { List->Update(); }
void ListImpl::TopIndex(int index) {
  FirstShown = index;
  List->Update();
}
// The width one entry can use, less the scroll bar while it is shown.
int ListImpl::EntriesWidth() const { return List->ClientWidth(); }

}  // namespace

std::unique_ptr<ui::ListBoxImpl> ui::NewListBox(TCustomListBox* owner, TForm* form) {
  return std::make_unique<ListImpl>(owner, form);
}

}  // namespace qv
