// The system's message box. The user-interface layer installs the real,
// modal dialog; tests install their own to record what would be shown.
#pragma once
#include <functional>

#include "platform/core/Types.h"

namespace qv {

// Kinds and buttons, with the Windows values.
constexpr std::uint32_t MB_OK = 0x00;
constexpr std::uint32_t MB_OKCANCEL = 0x01;
constexpr std::uint32_t MB_YESNO = 0x04;
constexpr std::uint32_t MB_ICONERROR = 0x10;
constexpr std::uint32_t MB_ICONQUESTION = 0x20;
constexpr std::uint32_t MB_ICONWARNING = 0x30;
constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
// A box that takes no input from the program's other windows: it neither
// takes the keyboard nor blocks them, so a full-screen show keeps answering
// keys, clicks and pointer movement while it is open (and ends it with them:
// a request to end the program closes an open box).
constexpr std::uint32_t MB_NOFOCUS = 0x8000;
// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box and returns the button pressed (IDCANCEL when closed).
int MessageBox(HWND owner, const String& text, const String& caption, std::uint32_t flags);

// The form library's message dialog: captioned by the kind ("Error",
// "Information", "Warning", "Confirm").
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum class TMsgDlgButtons { mbOK, mbOKCancel, mbYesNo };
int MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons);

using MessageBoxHandler =
    std::function<int(HWND owner, const String& text, const String& caption, std::uint32_t flags)>;
// Replaces the handler; returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace qv
