#include "platform/core/SystemMessageBox.h"

#include <cstdio>

#include "platform/core/MessageBox.h"

namespace qv {

// Without a user interface nobody can answer: the text goes to the error
// stream and the box counts as closed, which is OK for a box that has only
// OK and the refusing answer (Cancel, No) otherwise, so that nothing is done
// that the user was not asked about.
int SystemMessageBox(HWND, const String& text, const String& caption, std::uint32_t flags) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

}  // namespace qv
