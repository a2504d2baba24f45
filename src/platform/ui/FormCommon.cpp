// What a form does the same on every system: it owns the components made
// with it as owner, its client area is the whole form, and closing asks
// OnCloseQuery first and ends the program with the main form.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormParts.h"

namespace qv {

int ScaledToScreen(int pixelsAt96) {
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  return static_cast<int>((static_cast<std::int64_t>(pixelsAt96) * ppi + 48) / 96);
}

namespace ui {

void AttachComponent(TForm* owner, TObject* component) {
  if (owner) ComponentsOf(*owner).push_back(component);
}

void DetachComponent(TForm* owner, TObject* component) {
  if (!owner) return;
  auto& list = ComponentsOf(*owner);
  list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

void FreeComponents(TForm& form) {
  // Components still alive belong to the form (created with it as owner).
  auto components = std::move(ComponentsOf(form));
  ComponentsOf(form).clear();
  for (auto it = components.rbegin(); it != components.rend(); ++it) delete *it;
}

}  // namespace ui

int TForm::ClientWidth() const { return Width(); }
int TForm::ClientHeight() const { return Height(); }
void TForm::ClientWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TForm::ClientHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TForm::Visible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery && !ui::Guard([this, &canClose] { OnCloseQuery(this, canClose); })) return;
  if (!canClose) return;
  Hide();
  if (Application && Application->MainForm() == this) Application->Terminate();
}

}  // namespace qv
