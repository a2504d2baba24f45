// Private to the forms layer: the modal box behind the message box of the
// platform core (on Linux drawn with the toolkit, on Windows the system's).
#pragma once
#include "platform/core/MessageBox.h"

namespace qv::ui {

// A modal box: the caption as its title, the kind's icon, the buttons
// asked for; Enter presses the focused (at first the first) button, Escape
// answers as on Windows. Where no box can be shown (no display) the text
// goes to stderr and the answer is Escape's.
int ShowMessageDialog(HWND owner, const String& text, const String& caption, std::uint32_t flags);

}  // namespace qv::ui
