#include "platform/core/NamedMutex.h"

#include "platform/core/win32/Win32Text.h"

// The system's own named mutexes: they belong to the user's session and go
// when the last handle closes, which the system does for a process however
// it ends.

namespace qv {

bool NamedMutexExists(const String& name) {
  ::HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (!mutex) return ::GetLastError() == ERROR_ACCESS_DENIED;  // held by a stronger process
  ::CloseHandle(mutex);
  return true;
}

// A mutex somebody else created is not ours to hold: it is closed at once.
HANDLE CreateNamedMutex(const String& name) {
  ::HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
  if (!mutex) return 0;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return 0;
  }
  return reinterpret_cast<HANDLE>(mutex);
}

// CreateMutexA creates or opens in one step and says which it did.
HANDLE ClaimNamedMutex(const String& name, bool& heldElsewhere) {
  ::HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
  const DWORD error = ::GetLastError();
  heldElsewhere = mutex ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
  if (mutex && heldElsewhere) {
    ::CloseHandle(mutex);
    return 0;
  }
  return reinterpret_cast<HANDLE>(mutex);
}

void CloseNamedMutex(HANDLE handle) {
  if (handle) ::CloseHandle(reinterpret_cast<::HANDLE>(handle));
}

}  // namespace qv
