/*
 * Backs TOwnerDrawButton with an FLTK button whose draw hands a canvas over an off-screen pixmap
 * to the button's DrawItem, with the disabled, pressed and focused state. OwnerDrawButtonAccess is
 * the route by which the widget reaches DrawItem. Active reports whether this button is the one
 * Enter would press: the focused one, or the default when no other button of its window has the
 * focus.
 */
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/StdCtrls.h"

namespace qv {

struct OwnerDrawButtonAccess {
  static void Draw(TOwnerDrawButton& button, TCanvas& canvas, TOwnerDrawState state) {
    button.DrawItem(canvas, state);
  }
};

namespace {

class OwnerDrawButtonWidget : public Fl_Button {
 public:
  OwnerDrawButtonWidget() : Fl_Button(0, 0, 75, 25) {}

  // Composed off screen and shown in one piece (the button paints double
  // buffered).
  void draw() override {
    // The control is found through user_data; if it is not a TOwnerDrawButton, nothing is drawn.
    auto* button = dynamic_cast<TOwnerDrawButton*>(static_cast<TControl*>(user_data()));
    if (!button || w() <= 0 || h() <= 0) return;
    TOwnerDrawState state = 0;
    if (!active_r()) state |= odDisabled;
    if (value()) state |= odSelected;
    if (Fl::focus() == this) state |= odFocused;
    Fl_Offscreen offscreen = fl_create_offscreen(w(), h());
    fl_begin_offscreen(offscreen);
    TCanvas canvas;
    canvas.SetTarget(ui::SurfaceTarget(0, 0, w(), h()));
    ui::Guard([&] { OwnerDrawButtonAccess::Draw(*button, canvas, state); });
    fl_end_offscreen();
    fl_copy_offscreen(x(), y(), w(), h(), offscreen, 0, 0);
    fl_delete_offscreen(offscreen);
  }

  int handle(int event) override {
    int result = Fl_Button::handle(event);
    // Which button Enter would press changes with the focus: the other
    // buttons of the form show it too.
    if ((event == FL_FOCUS || event == FL_UNFOCUS) && window()) {
      for (int i = 0; i < window()->children(); ++i)
        if (dynamic_cast<OwnerDrawButtonWidget*>(window()->child(i))) window()->child(i)->redraw();
    }
    // Answering 1 to FL_FOCUS and FL_UNFOCUS tells FLTK the button accepts the keyboard focus.
    if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
    return result;
  }
};

}  // namespace

namespace ui {
Fl_Button* NewOwnerDrawButtonWidget() { return new OwnerDrawButtonWidget(); }
}  // namespace ui

TOwnerDrawButton::TOwnerDrawButton(TForm* owner) : TButton(owner, true) {}
TOwnerDrawButton::~TOwnerDrawButton() = default;

bool TOwnerDrawButton::Active() const {
  Fl_Widget* focus = Fl::focus();
  Fl_Widget* self = FImpl->Widget;
  if (focus == self) return true;
  // Another button of the same window has the focus, so that button, not the default, answers
  // Enter.
  if (focus && focus->window() == self->window() && dynamic_cast<Fl_Button*>(focus)) return false;
  return Default;
}

}  // namespace qv
