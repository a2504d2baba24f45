// The keyboard: the focus of a window just shown, and the grab of the
// show's window, paused while a modal box is open.
#include <chrono>
#include <thread>

#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

namespace {

TForm* gKeyboardOwner = nullptr;

}  // namespace

bool WaitUntilViewable(Display* display, Window window) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  XWindowAttributes attributes{};
  while (XGetWindowAttributes(display, window, &attributes) &&
         attributes.map_state != IsViewable && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return attributes.map_state == IsViewable;
}

void FocusWindow(Display* display, Window window) {
  Trapped([&] {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return true;
  });
}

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
