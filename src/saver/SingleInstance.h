// The single-instance guard: a second show or configure instance of this
// user ends at once, without showing a window.
#pragma once
#include "platform/core/NamedMutex.h"

namespace qv {

// The mutex whose existence marks a running instance.
constexpr const char* kInstanceMutexName = "Shufflane Screen Saver";

// The mutex this process created; 0 = none held.
extern HANDLE InstanceMutex;

// Runs once at start-up, before the command line is read. When another
// instance holds the mutex, the main form will not be shown and the message
// loop ends at its first pass (start-up itself goes on); otherwise this
// process creates and holds it. Needs the application object.
void CheckSingleInstance();

// The test and the claim of CheckSingleInstance, in one step: false when
// another instance holds the mutex; otherwise InstanceMutex is this
// process's (or 0 when it could not be created, which holds nobody back).
bool ClaimSingleInstance(const String& mutexName = kInstanceMutexName);

// Closes the mutex when this process holds it; otherwise does nothing.
void ReleaseSingleInstance();

}  // namespace qv
