#include "platform/core/SystemMessageBox.h"

#include "platform/core/win32/Win32Text.h"

namespace qv {

// The system's own box, modal to its owner; the kind and button flags are
// the system's values already.
int SystemMessageBox(HWND owner, const String& text, const String& caption, std::uint32_t flags) {
  const int answer =
      ::MessageBoxA(reinterpret_cast<::HWND>(static_cast<std::uintptr_t>(owner)), text.c_str(),
                    caption.c_str(), flags);
  return answer == 0 ? IDCANCEL : answer;  // 0: the box could not be shown
}

}  // namespace qv
