// Platform internals for the Win32 files: the system's text for an error
// code, and the Win32 header with the names the program's own headers use
// taken back from the preprocessor.
#pragma once
#include <windows.h>

#include "platform/core/Types.h"

// The ANSI entry points are called by their full names (LoadLibraryA,
// MessageBoxA, ...); these macros would rename the program's own functions.
#undef LoadLibrary
#undef MessageBox
#undef ShellExecute
#undef GetProp

namespace qv {

// The system's message for a Win32 error code, without the trailing line
// break; "error <code>" when the system has none.
String SystemErrorText(DWORD error);

}  // namespace qv
