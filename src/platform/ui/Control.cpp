// What every control does the same on every system: its font, hint and
// click, and the form it lives on. Its widget or window is the system's
// (posix/Control.cpp, win32/Control.cpp).
#include "platform/ui/private/ControlImpl.h"

namespace qv {

TControl::TControl(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}

const TFont& TControl::Font() const { return FImpl->Font; }
void TControl::Repaint() { FImpl->PaintNow(); }

String TControl::Hint() const { return FImpl->Hint; }
void TControl::Hint(const String& hint) {
  FImpl->Hint = hint;
  ui::HintChanged(*FImpl);
}
bool TControl::ShowHint() const { return FImpl->ShowHint; }
void TControl::ShowHint(bool show) {
  FImpl->ShowHint = show;
  ui::HintChanged(*FImpl);
}

TForm* TControl::ParentForm() const { return FImpl->Form; }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

}  // namespace qv
