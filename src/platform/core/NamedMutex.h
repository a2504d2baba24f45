// A named mutex per user whose only use is its existence: it lasts while its
// holder lives and vanishes when the holder ends in any way, a crash or
// SIGKILL included.
#pragma once
#include "platform/core/Types.h"

namespace qv {

using HANDLE = std::intptr_t;  // 0 = none

// True when some process of this user holds the named mutex.
bool NamedMutexExists(const String& name);
// Creates and holds the mutex; 0 on failure (for instance when it is held).
HANDLE CreateNamedMutex(const String& name);
void CloseNamedMutex(HANDLE handle);

}  // namespace qv
