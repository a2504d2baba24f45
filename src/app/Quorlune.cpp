// The program entry: the fixed start-up order of the screen saver.
#include <cstdio>

#include "app/ScreenSaverUtils.h"
#include "app/SingleInstance.h"
#include "config/ConfigureFrm.h"
#include "display/MainFrm.h"
#include "platform/core/System.h"
#include "platform/ui/Forms.h"

namespace {

constexpr const char* kApplicationTitle = "Quindle Tickwell Screen Saver";

void Run() {
  using namespace qv;
  // The platform first: the application object.
  TApplication application;
  // Module initialisation: the single-instance guard.
  CheckSingleInstance();
  // The run mode and the host's window; the change-password mode ends here.
  ParseCommandLine();
  std::uint64_t counter = QueryPerformanceCounter();
  RandSeed(counter != 0 ? counter : GetTickCount());
  Application->Initialize();
  Application->Title = kApplicationTitle;
  // The whole style is replaced: a tool window gets no task-bar entry.
  SetWindowLong(Application->Handle(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  if (SaverMode == smConfigure) {
    TConfigureForm* configureForm;
    Application->CreateForm(configureForm);
  } else {
    TMainForm* mainForm;
    Application->CreateForm(mainForm);
  }
  Application->Run();
}

}  // namespace

int main(int argc, char** argv) {
  qv::SetCommandLine(argc, argv);
  int exitCode = 0;
  try {
    Run();
  } catch (const std::exception& error) {
    // Only what the platform cannot do at all ends here (no X display).
    std::fprintf(stderr, "quorlune: %s\n", error.what());
    exitCode = 1;
  }
  // Module finalisation.
  qv::ReleaseSingleInstance();
  return exitCode;
}
