// The FLTK half of every control: TControl's widget (bounds, visibility,
// enabled state, focus) and its tooltip. The rest of TControl:
// ui/Control.cpp.
#include <FL/Fl_Window.H>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/private/NativeShow.h"

namespace qv {

namespace ui {

// The tooltip is set only when hints are shown and the text is not empty; nullptr removes it.
void HintChanged(ControlState& control) {
  auto& native = static_cast<NativeControl&>(control);
  native.Widget->copy_tooltip(native.ShowHint && !native.Hint.empty() ? native.Hint.c_str()
                                                                      : nullptr);
}

void NativeControl::Invalidate() {
  Widget->redraw();
  // A form shown natively is told, so it picks up the repaint.
  if (NativeShow* show = NativeShowOf(Form)) show->ControlsChanged();
}

}  // namespace ui

// ---- TControl

TControl::~TControl() {
  // The control leaves the deferred work and its form before its widget is deleted.
  ui::ForgetDeferred(*this);
  ui::DetachControl(this);
  delete FImpl->Widget;
}

bool TControl::Visible() const { return FImpl->Widget->visible() != 0; }
void TControl::Visible(bool visible) {
  if (visible)
    FImpl->Widget->show();
  else
    FImpl->Widget->hide();
  // The parent window is redrawn as well, so the area a hidden widget covered is repainted.
  if (FImpl->Widget->window()) FImpl->Widget->window()->redraw();
  if (ui::NativeShow* show = ui::NativeShowOf(FImpl->Form)) show->ControlsChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  FImpl->Widget->resize(left, top, width, height);
  FImpl->Widget->redraw();
}
int TControl::Left() const { return FImpl->Widget->x(); }
int TControl::Top() const { return FImpl->Widget->y(); }
int TControl::Width() const { return FImpl->Widget->w(); }
int TControl::Height() const { return FImpl->Widget->h(); }
void TControl::Font(const TFont& font) {
  FImpl->Font = font;
  FImpl->FontChanged();
  FImpl->Widget->redraw();
}

bool TControl::Enabled() const { return FImpl->Widget->active() != 0; }
void TControl::Enabled(bool enabled) {
  // Setting the current state again does nothing and causes no redraw.
  if (enabled == Enabled()) return;
  if (enabled)
    FImpl->Widget->activate();
  else
    FImpl->Widget->deactivate();
  FImpl->Widget->redraw();
}

bool TControl::CanFocus() const {
  Fl_Widget* widget = FImpl->FocusWidget();
  // A form never reports itself focusable. visible_r and active_r check the widget and every
  // parent, so a control on a hidden or disabled group cannot take the focus.
  return FImpl->Form != this && widget->visible_r() && widget->active_r() &&
         widget->visible_focus();
}

bool TControl::Focused() const {
  return FImpl->Form != this && Fl::focus() == FImpl->FocusWidget();
}

void TControl::SetFocus() {
  Fl_Widget* widget = FImpl->FocusWidget();
  // For a form, FLTK's focus is set directly on its focus widget.
  if (FImpl->Form == this) {
    Fl::focus(widget);
    return;
  }
  // take_focus runs only when the control is not already focused.
  if (!Focused()) widget->take_focus();
}

}  // namespace qv
