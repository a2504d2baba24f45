// Push buttons (plain and owner-drawn), the check box and the beep, on
// FLTK's buttons.
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/fl_draw.H>

#include "platform/ui/StdCtrls.h"
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/private/ControlDefaults.h"
#include "platform/ui/private/ItemControls.h"

namespace qv {

// The X bell.
void MessageBeep(std::uint32_t) {
  // Without a display the beep does nothing; XFlush sends the bell at once rather than with the
  // next flushed request.
  Display* display = ui::DisplayOrNull();
  if (!display) return;
  XBell(display, 0);
  XFlush(display);
}

// Lets the widget below reach the protected DrawItem.
struct OwnerDrawButtonAccess {
  static void Draw(TOwnerDrawButton& button, TCanvas& canvas, TOwnerDrawState state) {
    button.DrawItem(canvas, state);
  }
};

namespace {

class OwnerDrawButtonWidget : public Fl_Button {
 public:
  OwnerDrawButtonWidget()
      : Fl_Button(0, 0, ui::kButtonDefaults.Width, ui::kButtonDefaults.Height) {}

  // Composed off screen and shown in one piece (the button paints double
  // buffered).
  void draw() override {
    // user_data holds the TControl; if that is not an owner-drawn button, or the widget has no
    // area, nothing is drawn.
    auto* button = dynamic_cast<TOwnerDrawButton*>(static_cast<TControl*>(user_data()));
    if (!button || w() <= 0 || h() <= 0) return;
    // odDisabled comes from active_r, so a disabled parent counts too; value() is set while the
    // button is pressed; odFocused only while this widget holds FLTK's focus.
    TOwnerDrawState state = 0;
    if (!active_r()) state |= odDisabled;
    if (value()) state |= odSelected;
    if (Fl::focus() == this) state |= odFocused;
    // The offscreen picture is made for each paint at the widget's size and freed after the copy,
    // so the screen only gets the finished button.
    Fl_Offscreen offscreen = fl_create_offscreen(w(), h());
    fl_begin_offscreen(offscreen);
    TCanvas canvas;
    canvas.SetTarget(ui::SurfaceTarget(0, 0, w(), h()));
    // Guard keeps an exception from DrawItem inside the paint, so the offscreen is still ended,
    // copied and freed.
    ui::Guard([&] { OwnerDrawButtonAccess::Draw(*button, canvas, state); });
    fl_end_offscreen();
    fl_copy_offscreen(x(), y(), w(), h(), offscreen, 0, 0);
    fl_delete_offscreen(offscreen);
  }

  int handle(int event) override {
    // After a focus change, every owner-drawn button that is a direct child of the window is
    // redrawn, since which one Active reports depends on the focus.
    int result = Fl_Button::handle(event);
    // Which button Enter would press changes with the focus: the other
    // buttons of the form show it too.
    if ((event == FL_FOCUS || event == FL_UNFOCUS) && window()) {
      for (int i = 0; i < window()->children(); ++i)
        if (dynamic_cast<OwnerDrawButtonWidget*>(window()->child(i))) window()->child(i)->redraw();
    }
    // Returning 1 for focus events makes these buttons accept the keyboard focus whatever the base
    // handler answered.
    if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
    return result;
  }
};

struct ButtonImpl : ui::CaptionImpl {
  ButtonImpl(TButton* button, TForm* form, bool ownerDraw) : ui::CaptionImpl(button, form) {
    const ui::ControlDefaults& defaults = ui::kButtonDefaults;
    Fl_Button* widget = ownerDraw ? new OwnerDrawButtonWidget()
                                  : new Fl_Button(0, 0, defaults.Width, defaults.Height);
    // Both kinds of button share this callback, which runs the control's Click under Guard.
    widget->callback([](Fl_Widget* w, void*) {
      auto* control = static_cast<TControl*>(w->user_data());
      if (control) ui::Guard([control] { control->Click(); });
    });
    Widget = widget;
    OwnerDraw = ownerDraw;
  }
  bool Passive() const override { return false; }
  bool ShowsFocusElsewhere() const override { return OwnerDraw; }
  void CaptionChanged() override { Widget->copy_label(Caption.c_str()); }
  bool OwnerDraw = false;
};

struct CheckImpl : ui::CheckBoxImpl {
  CheckImpl(TCheckBox* owner, TForm* form) : ui::CheckBoxImpl(owner, form) {
    auto* button =
        new Fl_Check_Button(0, 0, ui::kCheckBoxDefaults.Width, ui::kCheckBoxDefaults.Height);
    button->callback([](Fl_Widget* w, void*) {
      auto* control = static_cast<TControl*>(w->user_data());
      if (control) ui::Guard([control] { control->Click(); });
    });
    button->down_box(FL_DOWN_BOX);
    Widget = button;
    Font = ui::kCheckBoxDefaults.Font;
  }
  bool Passive() const override { return false; }
  // The checked state is read straight from the FLTK widget; no separate field holds it.
  bool Checked() const override { return static_cast<Fl_Check_Button*>(Widget)->value() != 0; }
  void Check(bool checked) override {
    static_cast<Fl_Check_Button*>(Widget)->value(checked ? 1 : 0);
  }
  // Unlike the push button, the check box applies its font again on each caption change.
  void CaptionChanged() override {
    Widget->copy_label(Caption.c_str());
    Widget->labelfont(ui::FontIndex(Font));
    Widget->labelsize(Font.Height);
  }
};

}  // namespace

std::unique_ptr<ui::CaptionImpl> ui::NewButton(TButton* owner, TForm* form, bool ownerDraw) {
  return std::make_unique<ButtonImpl>(owner, form, ownerDraw);
}
std::unique_ptr<ui::CheckBoxImpl> ui::NewCheckBox(TCheckBox* owner, TForm* form) {
  return std::make_unique<CheckImpl>(owner, form);
}

// ---- TOwnerDrawButton

bool TOwnerDrawButton::Active() const {
  // Focus on this button makes it active; focus on another button of the same window makes it
  // inactive; with no focus or focus on a non-button, Default decides.
  Fl_Widget* focus = Fl::focus();
  Fl_Widget* self = FImpl->Widget;
  if (focus == self) return true;
  if (focus && focus->window() == self->window() && dynamic_cast<Fl_Button*>(focus)) return false;
  return Default;
}

}  // namespace qv
