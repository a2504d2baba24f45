// The program entry: the fixed start-up order of the screen saver.
#include <cstdio>
#include <cstdlib>

#include "app/ScreenSaverUtils.h"
#include "config/ConfigureFrm.h"
#include "display/MainFrm.h"
#include "display/PicturePreparation.h"
#include "platform/core/System.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HostSignals.h"
#include "saver/SingleInstance.h"

namespace {

constexpr const char* kApplicationTitle = "Quindle Tickwell Screen Saver";
// The exit code for a host's window the show cannot draw in.
constexpr int kWindowCannotBeDrawnIn = 3;

int Run() {
  using namespace qv;
  // A Linux host's options come before the Windows switches.
  const THostCommand host = ParseHostCommandLine();
  if (host.Kind == THostCommand::hcHelp) {
    std::fputs(HostUsage().c_str(), stdout);
    return 0;
  }
  if (host.Kind == THostCommand::hcVersion) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (host.Kind == THostCommand::hcError) {
    std::fprintf(stderr, "quorlune: %s\n", host.Error.c_str());
    return 2;
  }
  // The platform first: the application object.
  TApplication application;
  if (!HostedMode) {
    // Module initialisation: the single-instance guard. A host runs one
    // copy per monitor and per preview, so hosted copies take no guard.
    CheckSingleInstance();
    // The run mode and the host's window; the change-password mode ends here.
    ParseCommandLine();
  } else {
    // The host ends its saver with SIGTERM (or SIGINT by hand).
    EndOnTerminationSignals();
  }
  // On a desktop whose own display system is not X11 (a Wayland session)
  // the show is that system's, above every window. There --root without a
  // host's window has no root window to draw in: the show lies under every
  // window instead, with no input (a locker's background), and the host's
  // settings still hold.
  if (SaverMode == smSaver && !HostedMode) {
    UseSessionDisplayForShow(TShowLayer::slTop);
  } else if (HostedMode && ParentWindow == 0 && !HostedPreview &&
             UseSessionDisplayForShow(TShowLayer::slBackground)) {
    HostedMode = false;
  }
  std::uint64_t counter = QueryPerformanceCounter();
  RandSeed(counter != 0 ? counter : GetTickCount());
  Application->Initialize();
  Application->Title = kApplicationTitle;
  // The whole style is replaced: a tool window gets no task-bar entry. A
  // hosted show makes no window of its own, not even this hidden one.
  if (!HostedMode) SetWindowLong(Application->Handle(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  // A host's window that cannot show our drawing (input-only, or of another
  // depth) is a host's mistake the user should hear of, once.
  if (HostedMode && ParentWindow != 0 && IsWindow(ParentWindow) && !CanDrawIn(ParentWindow)) {
    std::fprintf(stderr,
                 "quorlune: the window 0x%lx cannot be drawn in (an input-only window, or "
                 "one of another depth than the screen's)\n",
                 static_cast<unsigned long>(ParentWindow));
    return kWindowCannotBeDrawnIn;
  }
  if (SaverMode == smConfigure) {
    TConfigureForm* configureForm;
    Application->CreateForm(configureForm);
  } else {
    TMainForm* mainForm;
    Application->CreateForm(mainForm);
  }
  Application->Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qv::SetCommandLine(argc, argv);
  int exitCode = 0;
  try {
    exitCode = Run();
  } catch (const std::exception& error) {
    // Only what the platform cannot do at all ends here (no X display).
    std::fprintf(stderr, "quorlune: %s\n", error.what());
    exitCode = 1;
  }
  // Module finalisation.
  qv::ReleaseSingleInstance();
  // A picture still decoding on its own thread (it was told to stop, but a
  // decoder may take seconds to notice) must not keep the user waiting.
  if (qv::RunningPreparations() > 0) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
  return exitCode;
}
