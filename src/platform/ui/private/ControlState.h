// Private to the forms layer: what every control holds on every system.
// Each system derives its ui::NativeControl from this (the widget or window
// and the messages of its toolkit), and TControl::Impl (ControlImpl.h) is
// that; a control kind derives its state from TControl::Impl.
#pragma once
#include "platform/ui/Controls.h"

namespace qv::ui {

struct ControlState {
  ControlState(TControl* owner, TForm* form) : Owner(owner), Form(form) {}
  virtual ~ControlState() = default;
  ControlState(const ControlState&) = delete;
  ControlState& operator=(const ControlState&) = delete;

  TControl* Owner;
  TForm* Form;  // the form it lives on; the form itself for a form
  TFont Font;
  String Hint;
  bool ShowHint = false;

  // Draws at once (Repaint, a frame of the view).
  virtual void PaintNow() = 0;
  // Draws again at the next paint (a caption or a style changed).
  virtual void Invalidate() = 0;
  // Passive controls (label, view) take no keyboard focus of their own;
  // their keys and mouse events come through the form.
  virtual bool Passive() const { return true; }
  // A passive control that gets the form's keys while visible (the view).
  virtual bool TakesFocus() const { return false; }
};

// The hint or ShowHint changed: the system's tooltip follows.
void HintChanged(ControlState& control);

}  // namespace qv::ui
