/*
 * The up-down arrows on FLTK: a 16 by 21 widget drawn as two halves, each a button frame with a
 * triangle. A left press picks the half under the pointer, calls the owner's Press at once and,
 * after 0.4 s, again every 0.1 s until release. The control joins its parent's widget when that is
 * a group, else the form.
 */
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include "platform/ui/StdCtrls.h"
// After the form library's headers: Xlib's macros stay out of them.
#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/FormParts.h"

namespace qv {

namespace {

constexpr double kRepeatDelay = 0.4, kRepeatInterval = 0.1;

class UpDownWidget : public Fl_Widget {
 public:
  explicit UpDownWidget(TUpDown& owner) : Fl_Widget(0, 0, 16, 21), FOwner(owner) {
    visible_focus(0);  // clicking the arrows leaves the focus where it is
  }
  // A pending repeat is removed so Repeat never runs with a destroyed widget.
  ~UpDownWidget() override { Fl::remove_timeout(Repeat, this); }

  void draw() override {
    TCanvas canvas;
    canvas.SetTarget(ui::SurfaceTarget(x(), y(), w(), h()));
    int half = h() / 2;
    DrawHalf(canvas, {0, 0, w(), half}, true, FHeld == TUpDownDirection::updUp);
    DrawHalf(canvas, {0, half, w(), h()}, false, FHeld == TUpDownDirection::updDown);
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH: {
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        // Example: with a height of 21 the half is 10, so offsets 0 to 9 press up and 10 to 20
        // press down.
        FHeld = Fl::event_y() - y() < h() / 2 ? TUpDownDirection::updUp : TUpDownDirection::updDown;
        redraw();
        Fl::add_timeout(kRepeatDelay, Repeat, this);
        // The direction is copied so the call uses the half pressed now.
        TUpDownDirection held = FHeld;
        ui::Guard([this, held] { FOwner.Press(held); });
        return 1;
      }
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        FHeld = TUpDownDirection::updNone;
        Fl::remove_timeout(Repeat, this);
        redraw();
        return 1;
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      default:
        return Fl_Widget::handle(event);
    }
  }

 private:
  static void Repeat(void* data) {
    auto* self = static_cast<UpDownWidget*>(data);
    // Repeating stops once the button is released or the widget is inactive. The next timeout is
    // set before Press, so the interval counts from this tick's due time.
    if (self->FHeld == TUpDownDirection::updNone || !self->active_r()) return;
    Fl::repeat_timeout(kRepeatInterval, Repeat, data);
    TUpDownDirection held = self->FHeld;
    ui::Guard([self, held] { self->FOwner.Press(held); });
  }

  // The triangle's four rows are 1, 3, 5 and 7 pixels wide: an up arrow widens downwards from cy −
  // 2, a down arrow upwards from cy + 1. Example: cx 8, row 3 fills columns 5 to 11. A pushed half
  // shifts it one pixel right and down.
  void DrawHalf(TCanvas& canvas, TRect r, bool up, bool pushed) {
    canvas.DrawButtonFrame(r, pushed);
    // A solid triangle, 7 pixels wide at its base, centred.
    int cx = (r.Left + r.Right) / 2 + (pushed ? 1 : 0);
    int cy = (r.Top + r.Bottom) / 2 + (pushed ? 1 : 0);
    bool enabled = active_r();
    for (int row = 0; row < 4; ++row) {
      int y = up ? cy - 2 + row : cy + 1 - row;
      // A disabled arrow gets a highlight copy one pixel right and down under the shadow-coloured
      // one, for an etched look.
      if (!enabled) {
        canvas.BrushColor = clBtnHighlight;
        canvas.FillRect({cx - row + 1, y + 1, cx + row + 2, y + 2});
      }
      canvas.BrushColor = enabled ? clBtnText : clBtnShadow;
      canvas.FillRect({cx - row, y, cx + row + 1, y + 1});
    }
  }

  TUpDown& FOwner;
  TUpDownDirection FHeld = TUpDownDirection::updNone;
};

struct UpDownImpl : TControl::Impl {
  UpDownImpl(TUpDown* owner, TForm* form) : TControl::Impl(owner, form) {
    Widget = new UpDownWidget(*owner);
  }
  bool Passive() const override { return false; }
};

}  // namespace

TUpDown::TUpDown(TForm* form, TControl* parent)
    : TControl(std::make_unique<UpDownImpl>(this, form)) {
  // The cast gives null when the parent's widget is not a group, and then the form takes the
  // control.
  auto* group = parent ? dynamic_cast<Fl_Group*>(parent->Internals().Widget) : nullptr;
  if (group) {
    FImpl->Widget->user_data(static_cast<TControl*>(this));
    group->add(FImpl->Widget);
  } else {
    ui::AttachControl(form, this);
  }
}

TUpDown::~TUpDown() {
  // A child of another control leaves its group here; the form never held it.
  Fl_Group* group = FImpl->Widget->parent();
  // A widget added to the form is left for the form to remove.
  if (group && group != FImpl->Form->Internals().Widget) group->remove(FImpl->Widget);
}

}  // namespace qv
