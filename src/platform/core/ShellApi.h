// Opening a document or address with the user's default program.
#pragma once
#include <cstdint>

#include "platform/core/Types.h"

namespace qv {

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;
constexpr std::intptr_t ERROR_FILE_NOT_FOUND = 2;

// Verb "open" (or an empty verb) starts the user's default program for
// file (a path or an address) and does not wait for it. On Linux that is
// xdg-open, started directly with an argument vector (no shell reads the
// name). Result above 32: started; 32 or less: it could not be (no
// xdg-open, an unknown verb, a missing file). owner, parameters, folder
// and show are accepted for the caller's sake; xdg-open takes none of them.
// On Windows it is ShellExecuteA itself, every argument passed on.
std::intptr_t ShellExecute(HWND owner, const String& verb, const String& file,
                           const String& parameters, const String& folder, int show);

}  // namespace qv
