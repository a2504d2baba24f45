// The state every control shares: enabled, hint, focus, click.
#include <FL/Fl_Window.H>

#include "platform/ui/posix/FltkInternals.h"

namespace qv {

bool TControl::Enabled() const { return FImpl->Widget->active() != 0; }
void TControl::Enabled(bool enabled) {
  if (enabled == Enabled()) return;
  if (enabled)
    FImpl->Widget->activate();
  else
    FImpl->Widget->deactivate();
  FImpl->Widget->redraw();
}

String TControl::Hint() const { return FImpl->Hint; }
void TControl::Hint(const String& hint) {
  FImpl->Hint = hint;
  // Re-applies the tooltip under the current ShowHint flag, so a new text shows at once.
  ShowHint(FImpl->ShowHint);
}
bool TControl::ShowHint() const { return FImpl->ShowHint; }
void TControl::ShowHint(bool show) {
  FImpl->ShowHint = show;
  // An empty hint or a false flag clears the tooltip.
  FImpl->Widget->copy_tooltip(show && !FImpl->Hint.empty() ? FImpl->Hint.c_str() : nullptr);
}

bool TControl::CanFocus() const {
  Fl_Widget* widget = FImpl->FocusWidget();
  // The same rule as in Control.cpp: never the form itself, and every parent must be visible and
  // active.
  return FImpl->Form != this && widget->visible_r() && widget->active_r() &&
         widget->visible_focus();
}

bool TControl::Focused() const {
  return FImpl->Form != this && Fl::focus() == FImpl->FocusWidget();
}

void TControl::SetFocus() {
  Fl_Widget* widget = FImpl->FocusWidget();
  if (FImpl->Form == this) {
    Fl::focus(widget);
    return;
  }
  // Only a control that is not already focused asks FLTK for the focus.
  if (!Focused()) widget->take_focus();
}

TForm* TControl::ParentForm() const { return FImpl->Form; }

void TControl::Click() {
  // With no handler, a click does nothing.
  if (OnClick) OnClick(this);
}

}  // namespace qv
