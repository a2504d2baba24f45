#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros stay out of them.
#include "platform/ui/FormParts.h"
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/ListKeys.h"

namespace qv {

namespace {

// The drop-down button's width, a system metric.
int ButtonWidth() { return ScaledToScreen(16); }

struct ComboImpl : TControl::Impl {
  ComboImpl(TComboBox* owner, TForm* form);
  bool Passive() const override { return false; }
  std::vector<String> Items;
  int ItemIndex = -1;
  TComboBoxStyle Style = TComboBoxStyle::csDropDownList;
  TCanvas Canvas;
};

ComboImpl& ImplOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<ComboImpl&>(*impl);
}

// The closed combo box: a sunken field with the chosen entry and the
// drop-down button at its right.
class ComboWidget : public Fl_Widget {
 public:
  ComboWidget(TComboBox& owner, ComboImpl& impl)
      : Fl_Widget(0, 0, 145, 21), FOwner(owner), FImpl(impl) {}

  void draw() override {
    if (w() <= 0 || h() <= 0) return;
    Fl_Offscreen offscreen = fl_create_offscreen(w(), h());
    fl_begin_offscreen(offscreen);
    TCanvas frame;
    frame.SetTarget(ui::SurfaceTarget(0, 0, w(), h()));
    TRect outer{0, 0, w(), h()};
    frame.DrawButtonFrame(outer, true);
    bool enabled = active_r();
    frame.BrushColor = enabled ? clWindow : clBtnFace;
    frame.FillRect(outer);
    TRect button{outer.Right - ButtonWidth(), outer.Top, outer.Right, outer.Bottom};
    frame.DrawButtonFrame(button, false);
    int cx = (button.Left + button.Right) / 2, cy = (button.Top + button.Bottom) / 2;
    for (int row = 0; row < 4; ++row) {
      frame.BrushColor = enabled ? clBtnText : clBtnShadow;
      frame.FillRect({cx - 3 + row, cy - 1 + row, cx + 4 - row, cy + row});
    }
    // The field's entry, as a list draws it, inset by one pixel.
    TRect field{1, 1, outer.Right - ButtonWidth() - outer.Left - 1, outer.Bottom - outer.Top - 1};
    int fieldLeft = outer.Left, fieldTop = outer.Top;
    FImpl.Canvas.SetTarget(
        ui::SurfaceTarget(fieldLeft, fieldTop, field.Right + 1, field.Bottom + 1));
    bool focused = Fl::focus() == this;
    TOwnerDrawState state = odComboBoxEdit;
    if (!enabled) state |= odDisabled;
    if (focused) state |= odSelected | odFocused;
    TCanvas& canvas = FImpl.Canvas;
    const TFont& font = FImpl.Font;
    canvas.Font = TCanvasFont{font.Name, font.Height, clWindowText, font.Bold, false};
    canvas.BrushColor = focused ? clHighlight : (enabled ? clWindow : clBtnFace);
    canvas.Font.Color = focused ? clHighlightText : clWindowText;
    if (FImpl.Style == TComboBoxStyle::csOwnerDrawFixed && FOwner.OnDrawItem) {
      if (FImpl.ItemIndex >= 0) {
        int index = FImpl.ItemIndex;
        ui::Guard([&] { FOwner.OnDrawItem(&FOwner, index, field, state); });
      }
    } else {
      if (!enabled) canvas.Font.Color = clGrayText;
      canvas.FillRect(field);
      String text = FOwner.Text();
      canvas.TextOut(field.Left + 2,
                     field.Top + (field.Bottom - field.Top - canvas.TextHeight(text)) / 2, text);
    }
    if (focused) ui::Guard([&] { canvas.DrawFocusRect(field); });
    FImpl.Canvas.SetTarget(nullptr);
    fl_end_offscreen();
    fl_copy_offscreen(x(), y(), w(), h(), offscreen, 0, 0);
    fl_delete_offscreen(offscreen);
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (Fl::visible_focus()) take_focus();
        FOwner.DropDown();
        return 1;
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_KEYBOARD: {
        const int count = static_cast<int>(FImpl.Items.size());
        const int index = FImpl.ItemIndex;
        const int key = Fl::event_key();
        if ((key == FL_Down && (Fl::event_state() & FL_ALT)) || key == FL_F + 4) {
          FOwner.DropDown();
          return 1;
        }
        const auto target = ui::ListKeyTarget(key, index, count, 0);
        if (!target) return 0;
        if (count > 0) Choose(*target);
        return 1;
      }
      default:
        return Fl_Widget::handle(event);
    }
  }

  void Choose(int index) {
    if (index == FImpl.ItemIndex) return;
    FImpl.ItemIndex = index;
    redraw();
    if (FOwner.OnChange) ui::Guard([this] { FOwner.OnChange(&FOwner); });
  }

 private:
  TComboBox& FOwner;
  ComboImpl& FImpl;
};

ComboImpl::ComboImpl(TComboBox* owner, TForm* form) : TControl::Impl(owner, form) {
  Widget = new ComboWidget(*owner, *this);
  Font = TFont{"MS Sans Serif", 11, false, clBlack};
}

}  // namespace

struct ComboBoxAccess {
  static void Choose(TComboBox& box, int index) {
    static_cast<ComboWidget*>(box.Internals().Widget)->Choose(index);
  }
};

TComboBox::TComboBox(TForm* owner) : TControl(std::make_unique<ComboImpl>(this, owner)) {
  ui::AttachControl(owner, this);
}
TComboBox::~TComboBox() = default;

TComboBoxStyle TComboBox::Style() const { return ImplOf(FImpl).Style; }
void TComboBox::Style(TComboBoxStyle style) {
  ImplOf(FImpl).Style = style;
  FImpl->Widget->redraw();
}
std::vector<String>& TComboBox::Items() { return ImplOf(FImpl).Items; }
void TComboBox::ItemsChanged() {
  ComboImpl& impl = ImplOf(FImpl);
  impl.ItemIndex = std::min(impl.ItemIndex, static_cast<int>(impl.Items.size()) - 1);
  FImpl->Widget->redraw();
}
int TComboBox::ItemIndex() const { return ImplOf(FImpl).ItemIndex; }
void TComboBox::ItemIndex(int index) {
  ComboImpl& impl = ImplOf(FImpl);
  impl.ItemIndex = index >= 0 && index < static_cast<int>(impl.Items.size()) ? index : -1;
  FImpl->Widget->redraw();
}
String TComboBox::Text() const {
  const ComboImpl& impl = ImplOf(FImpl);
  return impl.ItemIndex >= 0 ? impl.Items[static_cast<size_t>(impl.ItemIndex)] : String();
}
TCanvas& TComboBox::Canvas() { return ImplOf(FImpl).Canvas; }

void TComboBox::DropDown() {
  ComboImpl& impl = ImplOf(FImpl);
  if (impl.Items.empty() || !Enabled()) return;
  // The entries as a pop-up menu under the field; "&" and "/" are text.
  std::vector<Fl_Menu_Item> menu(impl.Items.size() + 1);
  for (size_t i = 0; i < impl.Items.size(); ++i) {
    menu[i] = Fl_Menu_Item{};
    menu[i].text = impl.Items[i].c_str();
    menu[i].labelfont_ = ui::FontIndex(impl.Font);
    menu[i].labelsize_ = impl.Font.Height;
  }
  menu.back() = Fl_Menu_Item{};
  Fl_Widget* widget = FImpl->Widget;
  const Fl_Menu_Item* current =
      impl.ItemIndex >= 0 ? &menu[static_cast<size_t>(impl.ItemIndex)] : nullptr;
  const Fl_Menu_Item* chosen =
      menu.front().pulldown(widget->x(), widget->y(), widget->w(), widget->h(), current);
  if (chosen) ComboBoxAccess::Choose(*this, static_cast<int>(chosen - menu.data()));
}

}  // namespace qv
