// Private to the forms layer: the application's state that every system
// keeps alike (the quit request, the update lock and the paints it holds
// back), and what each system's half of TApplication does with its own
// toolkit (ui/Application.cpp calls these; posix/ and win32/ define them).
#pragma once
#include "platform/ui/Controls.h"

namespace qv::ui {

// True once the application was asked to end (Terminate): a box's own
// loop ends then, as a box's does when its thread is asked to quit.
bool QuitRequested();

// The update lock (LockWindowUpdate): the locked window, 0 = none.
HWND LockedWindow();
// Controls whose painting waits for the unlock of their form; at the
// unlock each paints through Guard, so one that fails leaves the others
// painted and its error in the application's report.
void DeferPaint(TControl& control);
void ForgetDeferred(TControl& control);
// A form goes: its window is no longer locked and its controls' held-back
// paints are dropped.
void ForgetFormPaints(TForm& form);

// ---- each system's half of TApplication

// After the application object and the screen exist.
void StartToolkit();
// After the forms are freed: the application's window (0 = none) and what
// the toolkit keeps for the application.
void EndToolkit(HWND applicationWindow);
// The application's hidden top-level window, never shown.
HWND CreateApplicationWindow(const String& title);
// The loop must wake to read a quit request made outside it; StopWaking
// once it has read it.
void WakeLoop();
void StopWaking();
// Runs the message loop until quitPosted, or until the system ends it (its
// own quit message).
void RunLoop(const bool& quitPosted);
// Handles the pending messages; false when a quit message was among them.
bool PumpPending();
// The system's own lock of a window's drawing (0: unlock), where it has one.
void LockSystemWindow(HWND window);

}  // namespace qv::ui
