/*
 * Passes a shell request to ShellExecuteA, giving null for an empty verb, parameter list or folder
 * so the system uses its defaults. It returns the system's result as an integer.
 */
#include "platform/core/ShellApi.h"

#include "platform/core/win32/Win32Text.h"

#include <shellapi.h>
#undef ShellExecute

namespace qv {

std::intptr_t ShellExecute(HWND owner, const String& verb, const String& file,
                           const String& parameters, const String& folder, int show) {
  const HINSTANCE result = ::ShellExecuteA(
      reinterpret_cast<::HWND>(static_cast<std::uintptr_t>(owner)),
      verb.empty() ? nullptr : verb.c_str(), file.c_str(),
      parameters.empty() ? nullptr : parameters.c_str(), folder.empty() ? nullptr : folder.c_str(),
      show);
  return reinterpret_cast<std::intptr_t>(result);
}

}  // namespace qv
