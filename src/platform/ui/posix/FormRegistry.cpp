// The program's forms, for cursor changes and window-to-form look-ups.
#include <algorithm>

#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

namespace {

// Kept in registration order; each form is added once per construction.
std::vector<TForm*> gForms;

}  // namespace

void RegisterForm(TForm* form) { gForms.push_back(form); }
void UnregisterForm(TForm* form) {
  // Removes every entry for the form, then drops the hover, keyboard and paint state that still
  // refers to it.
  gForms.erase(std::remove(gForms.begin(), gForms.end(), form), gForms.end());
  ForgetHoverCursor(*form);
  if (KeyboardOwner() == form) SetKeyboardOwner(nullptr);
  ForgetFormPaints(*form);
}
const std::vector<TForm*>& AllForms() { return gForms; }

TForm* FormOfWindow(HWND window) {
  if (window == 0) return nullptr;
  for (TForm* form : gForms)
    if (form->Handle() == window) return form;
  return nullptr;
}

}  // namespace qv::ui
