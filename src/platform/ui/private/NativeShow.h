// Private to the forms layer: the show's form on the session's own display
// system where that is not X11 (a Wayland compositor). The posix half keeps
// FLTK and X11 for every other window; the show's form (borderless, stay on
// top) is handed to the native show instead when the program asked for it
// (UseSessionDisplayForShow) and the session has such a system. The loop,
// the timers and the controls' state stay the posix half's.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/Controls.h"

namespace qv::ui {

class NativeShow {
 public:
  virtual ~NativeShow() = default;
  // The view's bitmap changed: it goes on the outputs at their next frame.
  virtual void FrameChanged() = 0;
  // What the other controls show changed: a caption, a control shown or
  // hidden.
  virtual void ControlsChanged() = 0;
  // When a frame given now reaches the outputs, on TickCountMicroseconds.
  virtual std::int64_t NextFrameTime() const = 0;
  virtual bool LastFrameTimedByDisplay() const = 0;
};

// True once the program chose the session's own display for the show and
// the session has one that works.
bool NativeShowChosen();
// The outputs in the show's pixels (empty when not chosen).
std::vector<TRect> NativeMonitorRects();
// Puts the form on every output (throws when the compositor cannot).
void ShowNatively(TForm& form);
void HideNatively(TForm& form);
// The form's native show while it is shown; nullptr otherwise.
NativeShow* NativeShowOf(const TForm* form);
// An error the show would put in a box: the native show lies above every
// window a box could open in, so it goes to standard error.
void ReportBelowNativeShow(const String& text);

}  // namespace qv::ui
