// Private to this folder: the FLTK dialog behind the system's message box.
#pragma once
#include "platform/core/MessageBox.h"

namespace qv::ui {

// A modal box: the caption as its title, the kind's icon, the buttons
// asked for; Enter presses the focused (at first the first) button, Escape
// answers as on Windows. Without a display it writes the text to stderr and
// answers as Escape would.
int ShowMessageDialog(HWND owner, const String& text, const String& caption, std::uint32_t flags);

}  // namespace qv::ui
