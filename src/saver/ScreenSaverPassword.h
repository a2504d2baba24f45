// The screen-saver password: both checks are handed to system libraries,
// which show their own dialogs and decide. The libraries are loaded by full
// path from the system folder (SystemFolder()) and nowhere else.
#pragma once
#include <functional>

#include "platform/core/Types.h"

namespace qv {

// Fixed names of the operating system.
inline constexpr const char* DesktopRegistryKey = "Control Panel\\Desktop";
inline constexpr const char* UsePasswordValue = "ScreenSaveUsePassword";
inline constexpr const char* VerifyLibraryName = "password.cpl";
inline constexpr const char* VerifyEntryName = "VerifyScreenSavePwd";
inline constexpr const char* ChangeLibraryName = "MPR.DLL";
inline constexpr const char* ChangeEntryName = "PwdChangePasswordA";
inline constexpr const char* PasswordProviderName = "SCRSAVE";
inline constexpr const char* PasswordBoxCaption = "Shufflane Screen Saver";

// True when the screen saver may close; only an explicit refusal of the
// system's verification library keeps it open.
bool VerifyScreenSaverPassword(HWND window);

// Runs the system's change-password dialog for the host window named by the
// second command-line argument, reports a failure in an error box owned by
// ParentWindow, and ends the process with exit code 0 in every case.
[[noreturn]] void ChangeScreenSaverPassword();

// On Linux no screen-saver password of its own exists: the screen locker
// (XScreenSaver, XSecureLock, MATE's screen saver) asks for the login
// password. The text of the box that says so.
inline constexpr const char* ScreenLockerPasswordNote =
    "The screen saver has no password of its own on this system.\n\n"
    "When the screen is locked, the screen locker (XScreenSaver, XSecureLock "
    "or MATE's screen saver) asks for your login password. To change it, "
    "use your desktop's user settings or the command passwd.";
inline constexpr const char* ScreenLockerNoteCaption = "Quindle Vorlune Screen Saver";

// Says so in one information box owned by ParentWindow and ends the process
// with exit code 0.
[[noreturn]] void ExplainScreenLockerPassword();

// The change-password mode of this system: ChangeScreenSaverPassword on
// Windows, ExplainScreenLockerPassword elsewhere.
[[noreturn]] void ChangePasswordOfThisSystem();

// Replaces how ChangeScreenSaverPassword ends the process (normally
// std::exit), so tests can run it in-process. The replacement must not
// return (a test throws); an empty one restores the normal end.
void SetProcessEndForTesting(std::function<void(int exitCode)> end);

}  // namespace qv
