// Private to this folder: how controls and timers join their form, which
// owns them (it frees those still alive when it is freed).
#pragma once
#include "platform/ui/Controls.h"

namespace qv::ui {

void AttachComponent(TForm* owner, TObject* component);
void DetachComponent(TForm* owner, TObject* component);
// Adds the control's widget to the form's window and the control to its
// components.
void AttachControl(TForm* owner, TControl* control);
void DetachControl(TControl* control);

}  // namespace qv::ui
