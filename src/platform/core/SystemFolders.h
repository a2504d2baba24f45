// Platform internals: what each system's process facilities give the shared
// part (ProcessState.cpp).
#pragma once
#include "platform/core/Types.h"

namespace qv {

// Where the system libraries the program loads at run time are installed.
String InstalledSystemFolder();
// folder with a trailing PathDelim (none added to an empty one).
String WithPathDelimiter(String folder);

}  // namespace qv
