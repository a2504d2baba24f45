// The open-picture dialog, and the host window's enabled state and focus.
#pragma once
#include <vector>

#include "platform/core/Types.h"

namespace qv {

class TForm;

// Chooses picture files. Its file-type list comes from the picture engine's
// format table: "Common Graphic Files (...)" with every extension the engine
// reads, "All Files (*.*)", then each format it reads.
class TOpenImageEnDialog {
 public:
  explicit TOpenImageEnDialog(TForm* owner) : FOwner(owner) {}
  String Title = "Open";
  bool AllowMultiSelect = true;  // ofAllowMultiSelect
  bool FileMustExist = true;     // ofFileMustExist (the read-only box is never shown)
  // Each entry: the text shown and its patterns ("*.jpg;*.jpeg").
  struct FilterEntry {
    String Text, Patterns;
  };
  std::vector<FilterEntry> FilterEntries() const;
  // True when the user confirmed; Files then holds full paths, in order.
  bool Execute();
  std::vector<String> Files;

 private:
  TForm* FOwner;
};

// Returns whether the window was disabled before, as the system call does.
// On Windows the window takes no input while disabled; X11 has no disabled
// state for a window, so there it records the wish and the dialog keeps
// above that window instead (KeepAbove).
bool EnableWindow(HWND window, bool enable);
// Keeps a shown form above owner while both exist (owned by it on Windows;
// transient for it, as a window manager understands it, on X11); false when
// either is not there.
bool KeepAbove(TForm& form, HWND owner);
// Raises the window and gives it the keyboard focus; false when it is not
// there.
bool SetForegroundWindow(HWND window);

}  // namespace qv
