// A small program with the screen saver's single-instance start-up and one
// window titled "instance probe"; it prints "shown" when the window shows.
// The single-instance test runs several of these at once.
#include <cstdio>

#include "platform/core/System.h"
#include "platform/ui/Controls.h"
#include "saver/SingleInstance.h"

namespace {

class ProbeForm : public qv::TForm {
 public:
  ProbeForm() {
    Caption = "instance probe";
    SetBounds(10, 10, 200, 100);
    OnShow = [](qv::TObject*) {
      std::printf("shown\n");
      std::fflush(stdout);
    };
  }
};

}  // namespace

int main(int argc, char** argv) {
  qv::SetCommandLine(argc, argv);
  {
    qv::TApplication application;
    qv::CheckSingleInstance();
    application.Initialize();
    ProbeForm* form;
    application.CreateForm(form);
    application.Run();
  }
  qv::ReleaseSingleInstance();
  std::printf("ended\n");
  return 0;
}
