// The application object as every system has it: the forms it owns, the
// quit request, and the update lock with the paints it holds back. The
// message loop and the application's window are the system's
// (posix/Application.cpp, win32/Application.cpp).
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/private/AppState.h"
#include "platform/ui/private/ControlImpl.h"

namespace qv {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace ui {

namespace {

// The running application's quit request, for loops of its boxes.
bool gQuitPosted = false;

HWND gLockedWindow = 0;
std::vector<TControl*> gDeferred;

// The unlock: every held-back paint, each through Guard, so that an error
// in one reaches the report as any handler's does and the others still
// paint; unguarded, the first error would leave the rest of the form
// unpainted and escape from LockWindowUpdate into its caller.
void PresentDeferred() {
  auto pending = std::move(gDeferred);
  gDeferred.clear();
  for (TControl* control : pending) Guard([control] { control->Internals().PaintNow(); });
}

}  // namespace

bool QuitRequested() { return gQuitPosted; }

HWND LockedWindow() { return gLockedWindow; }

void DeferPaint(TControl& control) {
  if (std::find(gDeferred.begin(), gDeferred.end(), &control) == gDeferred.end())
    gDeferred.push_back(&control);
}

void ForgetDeferred(TControl& control) {
  gDeferred.erase(std::remove(gDeferred.begin(), gDeferred.end(), &control), gDeferred.end());
}

void ForgetFormPaints(TForm& form) {
  if (form.Handle() != 0 && form.Handle() == gLockedWindow) gLockedWindow = 0;
  gDeferred.erase(std::remove_if(gDeferred.begin(), gDeferred.end(),
                                 [&form](TControl* c) { return c->Internals().Form == &form; }),
                  gDeferred.end());
}

}  // namespace ui

bool LockWindowUpdate(HWND window) {
  if (window == 0) {
    // The system's lock first: while it holds, what is drawn in the window
    // does not reach the screen.
    ui::LockSystemWindow(0);
    ui::gLockedWindow = 0;
    ui::PresentDeferred();
    return true;
  }
  if (ui::gLockedWindow != 0 && ui::gLockedWindow != window) return false;
  ui::gLockedWindow = window;
  ui::LockSystemWindow(window);
  return true;
}

// ---- TApplication

struct TApplication::Impl {
  std::vector<std::unique_ptr<TForm>> Forms;  // in creation order; [0] = main form
  bool QuitPosted = false;
  bool Terminated = false;
  HWND Handle = 0;
};

TApplication::TApplication() : FImpl(std::make_unique<Impl>()) {
  Application = this;
  ui::gQuitPosted = false;
  Screen = new TScreen;
  ui::StartToolkit();
}

TApplication::~TApplication() {
  // Forms run their OnDestroy while whole; the main form goes last.
  for (auto it = FImpl->Forms.rbegin(); it != FImpl->Forms.rend(); ++it) {
    TForm* form = it->get();
    ui::RaiseEvent(form->OnDestroy, form);
    it->reset();
  }
  FImpl->Forms.clear();
  ui::EndToolkit(FImpl->Handle);
  delete Screen;
  Screen = nullptr;
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

HWND TApplication::Handle() {
  if (!FImpl->Handle) FImpl->Handle = ui::CreateApplicationWindow(Title);
  return FImpl->Handle;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm* created = form.get();
  FImpl->Forms.push_back(std::move(form));
  ui::RaiseEvent(created->OnCreate, created);
}

TForm* TApplication::MainForm() const {
  return FImpl->Forms.empty() ? nullptr : FImpl->Forms.front().get();
}

void TApplication::Terminate() {
  if (!FImpl->QuitPosted) ui::WakeLoop();
  FImpl->QuitPosted = true;
  if (Application == this) ui::gQuitPosted = true;
}

bool TApplication::Terminated() const { return FImpl->Terminated; }

void TApplication::Run() {
  if (FImpl->QuitPosted) {
    // A quit request from start-up: the loop reads it first, so no form
    // is ever shown.
    FImpl->Terminated = true;
    ui::StopWaking();
    return;
  }
  if (MainForm() && ShowMainForm) MainForm()->Show();
  ui::RunLoop(FImpl->QuitPosted);
  // The system may end its loop itself (a quit message of its own).
  FImpl->QuitPosted = true;
  FImpl->Terminated = true;
  ui::StopWaking();
}

void TApplication::ProcessMessages() {
  if (!ui::PumpPending()) FImpl->QuitPosted = true;
  if (FImpl->QuitPosted) {
    FImpl->Terminated = true;
    ui::StopWaking();
  }
}

}  // namespace qv
