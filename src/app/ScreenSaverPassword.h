// The screen-saver password: both checks are handed to system libraries,
// which show their own dialogs and decide.
#pragma once
#include "platform/core/Types.h"

namespace qv {

// True when the screen saver may close; only an explicit refusal of the
// system's verification library keeps it open.
bool VerifyScreenSaverPassword(HWND window);

// Runs the system's change-password dialog for the host window named by the
// second command-line argument, reports a failure in an error box, and ends
// the process with exit code 0 in every case.
[[noreturn]] void ChangeScreenSaverPassword();

}  // namespace qv
