/*
 * The closed drop-down list: ComboImpl keeps the entries, the style and the chosen index,
 * ComboWidget paints the field and takes clicks and keys, and DropDown shows the entries as a
 * pop-up menu. Painting composes the sunken frame off screen, points the impl's canvas at that
 * surface for the entry, and detaches it afterwards. A choice the user makes goes through
 * ComboWidget::Choose, which redraws and raises OnChange only on a real change. ComboImpl::Choose,
 * called from the control's side, sets the index and redraws with no event.
 */
#include <FL/Fl_Menu_Item.H>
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

// The drop-down button's width, a system metric.
int ButtonWidth() { return ScaledToScreen(16); }

struct ComboImpl : ui::ComboBoxImpl {
  ComboImpl(TComboBox* owner, TForm* form);
  bool Passive() const override { return false; }
  int Chosen() const override { return ItemIndex; }
  void Choose(int index) override {
    ItemIndex = index;
    Widget->redraw();
  }
  void EntriesChanged() override {
    // Keeps the index inside the new list: with 3 entries and index 5 it becomes 2, and with no
    // entries it becomes -1; an index of -1 stays -1.
    ItemIndex = std::min(ItemIndex, static_cast<int>(Items.size()) - 1);
    Widget->redraw();
  }
  void DropDown() override;
  int ItemIndex = -1;
};

// The closed combo box: a sunken field with the chosen entry and the
// drop-down button at its right.
class ComboWidget : public Fl_Widget {
 public:
  ComboWidget(TComboBox& owner, ComboImpl& impl)
      : Fl_Widget(0, 0, ui::kComboBoxDefaults.Width, ui::kComboBoxDefaults.Height),
        FOwner(owner),
        FImpl(impl) {}

  void draw() override {
    ui::ComposeSunkenField(*this,
                           [this](TCanvas& frame, const TRect& outer) { DrawField(frame, outer); });
  }

  void DrawField(TCanvas& frame, const TRect& outer) {
    bool enabled = active_r();
    frame.BrushColor = enabled ? clWindow : clBtnFace;
    frame.FillRect(outer);
    // The button takes the rightmost ButtonWidth pixels of the field, full height.
    TRect button{outer.Right - ButtonWidth(), outer.Top, outer.Right, outer.Bottom};
    frame.DrawButtonFrame(button, false);
    int cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
    // A downward arrow of four one-pixel rows around the button's centre: row 0 spans cx-3 to cx+4
    // (7 pixels), row 3 spans cx to cx+1 (1 pixel).
    for (int row = 0; row < 4; ++row) {
      frame.BrushColor = enabled ? clBtnText : clBtnShadow;
      frame.FillRect({cx - 3 + row, cy - 1 + row, cx + 4 - row, cy + row});
    }
    // The field's entry, as a list draws it, inset by one pixel.
    TRect field{1, 1, outer.Right - ButtonWidth() - outer.Left - 1, outer.Bottom - outer.Top - 1};
    // outer starts at 0,0 here, since ComposeSunkenField passes {0, 0, w, h}. For a 100x20 field
    // and a 16-pixel button, field is {1, 1, 83, 19} and the target is 84x20.
    int fieldLeft = outer.Left, fieldTop = outer.Top;
    // The canvas must draw on the current surface for DrawEntry; it is detached again after
    // DrawEntry returns.
    FImpl.Canvas.SetTarget(
        ui::SurfaceTarget(fieldLeft, fieldTop, field.Right + 1, field.Bottom + 1));
    bool focused = Fl::focus() == this;
    TOwnerDrawState state = odComboBoxEdit;
    if (!enabled) state |= odDisabled;
    if (focused) state |= odSelected | odFocused;
    std::function<void(const TRect&)> ownerDraw;
    if (FImpl.Style == TComboBoxStyle::csOwnerDrawFixed && FOwner.OnDrawItem) {
      // Without a chosen entry the owner-drawn field stays as the frame left it.
      const int index = FImpl.ItemIndex;
      // The index is copied, but state and the owner are taken by reference; the lambda must only
      // run inside this DrawField call.
      ownerDraw = [&, index](const TRect& area) {
        if (index >= 0) FOwner.OnDrawItem(&FOwner, index, area, state);
      };
    }
    ui::DrawEntry(FImpl.Canvas, field, FImpl.Font, enabled ? clWindow : clBtnFace, state,
                  FOwner.Text(), ownerDraw);
    FImpl.Canvas.SetTarget(nullptr);
  }

  int handle(int event) override {
    if (ui::RedrawOnFocusChange(*this, event)) return 1;
    switch (event) {
      case FL_PUSH:
        // Takes the keyboard focus on a click only when FLTK's visible-focus option is on; the
        // list opens either way.
        if (Fl::visible_focus()) take_focus();
        FOwner.DropDown();
        return 1;
      case FL_KEYBOARD: {
        const int count = static_cast<int>(FImpl.Items.size());
        const int index = FImpl.ItemIndex;
        const int key = Fl::event_key();
        // Alt+Down or F4 opens the list instead of moving the choice.
        if ((key == FL_Down && (Fl::event_state() & FL_ALT)) || key == FL_F + 4) {
          FOwner.DropDown();
          return 1;
        }
        const auto target = ui::ListKeyTarget(key, index, count, 0);
        // A key the list does not handle returns 0, so FLTK can offer it to other widgets. With no
        // entries a handled key is consumed but chooses nothing.
        if (!target) return 0;
        if (count > 0) Choose(*target);
        return 1;
      }
      default:
        return Fl_Widget::handle(event);
    }
  }

  void Choose(int index) {
    // Choosing the current entry again neither redraws nor raises OnChange.
    if (index == FImpl.ItemIndex) return;
    FImpl.ItemIndex = index;
    redraw();
    ui::RaiseEvent(FOwner.OnChange, &FOwner);
  }

 private:
  TComboBox& FOwner;
  ComboImpl& FImpl;
};

ComboImpl::ComboImpl(TComboBox* owner, TForm* form) : ui::ComboBoxImpl(owner, form) {
  // The widget is deleted by TControl's destructor through Widget.
  Widget = new ComboWidget(*owner, *this);
  Font = ui::kComboBoxDefaults.Font;
}

void ComboImpl::DropDown() {
  // The entries as a pop-up menu under the field; "&" and "/" are text.
  std::vector<Fl_Menu_Item> menu(Items.size() + 1);
  for (size_t i = 0; i < Items.size(); ++i) {
    menu[i] = Fl_Menu_Item{};
    menu[i].text = Items[i].c_str();
    menu[i].labelfont_ = ui::FontIndex(Font);
    menu[i].labelsize_ = Font.Height;
  }
  menu.back() = Fl_Menu_Item{};
  const Fl_Menu_Item* current = ItemIndex >= 0 ? &menu[static_cast<size_t>(ItemIndex)] : nullptr;
  const Fl_Menu_Item* chosen =
      menu.front().pulldown(Widget->x(), Widget->y(), Widget->w(), Widget->h(), current);
  if (chosen) static_cast<ComboWidget*>(Widget)->Choose(static_cast<int>(chosen - menu.data()));
}

}  // namespace

std::unique_ptr<ui::ComboBoxImpl> ui::NewComboBox(TComboBox* owner, TForm* form) {
  return std::make_unique<ComboImpl>(owner, form);
}

}  // namespace qv
