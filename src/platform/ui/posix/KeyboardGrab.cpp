// The keyboard grab of the show's window, paused while a modal box is open.
#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

namespace {

TForm* gKeyboardOwner = nullptr;

}  // namespace

void SetKeyboardOwner(TForm* form) { gKeyboardOwner = form; }
TForm* KeyboardOwner() { return gKeyboardOwner; }

KeyboardGrabPause::KeyboardGrabPause() : FOwner(gKeyboardOwner) {
  if (FOwner && fl_display) {
    XUngrabKeyboard(fl_display, CurrentTime);
    XFlush(fl_display);
  }
}

KeyboardGrabPause::~KeyboardGrabPause() {
  if (FOwner && gKeyboardOwner == FOwner && FOwner->Visible() && FOwner->Handle()) {
    XGrabKeyboard(fl_display, FOwner->Handle(), True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSetInputFocus(fl_display, FOwner->Handle(), RevertToParent, CurrentTime);
    XFlush(fl_display);
  }
}

}  // namespace qv::ui
