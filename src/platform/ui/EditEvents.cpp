// The edit's own handlers, the same on every system: they run the events
// the program set; pasting and cutting need a writable edit.
#include "platform/ui/StdCtrls.h"

namespace qv {

void TCustomEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TCustomEdit::KeyPressed(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
void TCustomEdit::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TCustomEdit::DoExit() {
  if (OnExit) OnExit(this);
}
bool TCustomEdit::PasteAllowed() const { return !ReadOnly(); }
bool TCustomEdit::CutAllowed() const { return !ReadOnly(); }

}  // namespace qv
