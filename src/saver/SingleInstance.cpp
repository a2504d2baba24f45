#include "saver/SingleInstance.h"

#include "platform/ui/Forms.h"

namespace qv {

HANDLE InstanceMutex = 0;

// The existence test and the creation are one step: two instances started
// at the same moment would otherwise both see no mutex (and both show), or
// each see the other's trial (and neither show).
bool ClaimSingleInstance(const String& mutexName) {
  bool heldElsewhere = false;
  // A failure for another reason is not looked at: later instances then
  // simply are not held back.
  InstanceMutex = ClaimNamedMutex(mutexName, heldElsewhere);
  return !heldElsewhere;
}

void CheckSingleInstance() {
  if (!ClaimSingleInstance()) {
    Application->ShowMainForm = false;
    Application->Terminate();
  }
}

void ReleaseSingleInstance() {
  if (InstanceMutex != 0) {
    CloseNamedMutex(InstanceMutex);
    InstanceMutex = 0;
  }
}

}  // namespace qv
