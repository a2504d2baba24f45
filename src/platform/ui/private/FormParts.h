// Private to the forms layer: how controls and timers join their form, which
// owns them (it frees those still alive when it is freed), how handlers
// report the errors that escape them, and the window text meter.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/TextMetrics.h"

namespace qv::ui {

void AttachComponent(TForm* owner, TObject* component);
void DetachComponent(TForm* owner, TObject* component);
// Frees the components still alive, the last made first (the form's end).
void FreeComponents(TForm& form);
// The form's components (each system's form keeps the list).
std::vector<TObject*>& ComponentsOf(TForm& form);
// Adds the control's widget to the form's window and the control to its
// components.
void AttachControl(TForm* owner, TControl* control);
void DetachControl(TControl* control);

// Measures a window's text by the given means (a font of the system's):
// the meter's width and its refusal once the window is gone are shared.
using TextMeasure = std::function<std::optional<int>(const String& text)>;
std::unique_ptr<TWindowTextMeter> MakeWindowMeter(HWND window, TextMeasure measure);

// Runs a handler; an escaping error goes to the application's error report.
// False when one escaped.
bool Guard(const std::function<void()>& handler);

// Runs an event the program may have set (OnChange, OnShow ...) through
// Guard.
inline void RaiseEvent(const TNotifyEvent& event, TObject* sender) {
  if (event) Guard([&] { event(sender); });
}

}  // namespace qv::ui
