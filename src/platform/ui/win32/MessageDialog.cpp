// The forms' message box on Windows is the system's own: modal to the given
// window, or to the program's active window when none is given, so that a
// box asked for by a dialog's button keeps the dialog from taking input.
#include "platform/ui/win32/Win32Internals.h"
// After the system's headers, which the one above brings.
#include "platform/core/SystemMessageBox.h"
#include "platform/ui/private/MessageDialog.h"

namespace qv::ui {

int ShowMessageDialog(HWND owner, const String& text, const String& caption, std::uint32_t flags) {
  // A box that leaves the input to the other windows (MB_NOFOCUS) has no
  // owner: the show's window keeps taking the pointer while it is open.
  if (owner == 0 && (flags & MB_NOFOCUS) == 0) owner = HandleOf(GetActiveWindow());
  return SystemMessageBox(owner, text, caption, flags);
}

}  // namespace qv::ui
