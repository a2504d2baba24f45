#include "app/SingleInstance.h"

#include "platform/ui/Forms.h"

namespace qv {

HANDLE InstanceMutex = 0;

void CheckSingleInstance() {
  if (NamedMutexExists(kInstanceMutexName)) {
    Application->ShowMainForm = false;
    Application->Terminate();
    return;
  }
  // A failure to create it is not looked at: later instances then simply
  // are not held back.
  InstanceMutex = CreateNamedMutex(kInstanceMutexName);
}

void ReleaseSingleInstance() {
  if (InstanceMutex != 0) {
    CloseNamedMutex(InstanceMutex);
    InstanceMutex = 0;
  }
}

}  // namespace qv
