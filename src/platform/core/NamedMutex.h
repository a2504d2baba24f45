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
// The same, telling why it failed: heldElsewhere is true when another holder
// has the mutex. Testing and taking are one step, so of several processes
// that claim one name at the same moment exactly one gets it.
HANDLE ClaimNamedMutex(const String& name, bool& heldElsewhere);
void CloseNamedMutex(HANDLE handle);

}  // namespace qv
