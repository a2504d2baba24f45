// Platform internals: the message box shown when no handler is installed
// (posix/ and win32/ hold one each).
#pragma once
#include "platform/core/Types.h"

namespace qv {

int SystemMessageBox(HWND owner, const String& text, const String& caption, std::uint32_t flags);

}  // namespace qv
