// The list box's and the combo box's entries, as every system keeps them:
// the entries are the program's, the system's list shows them.
#include "platform/ui/private/ItemControls.h"

#include <algorithm>

namespace qv {

namespace {

// ImplAs instantiations used as short names that cast a control's FImpl to the list-box or
// combo-box implementation.
constexpr auto ListOf = ui::ImplAs<ui::ListBoxImpl>;
constexpr auto ComboOf = ui::ImplAs<ui::ComboBoxImpl>;

}  // namespace

// ---- TCustomListBox

TCustomListBox::TCustomListBox(TForm* owner) : TControl(ui::NewListBox(this, owner)) {
  ui::AttachControl(owner, this);
}
TCustomListBox::~TCustomListBox() = default;

TListBoxStyle TCustomListBox::Style() const { return ListOf(FImpl).Style; }
void TCustomListBox::Style(TListBoxStyle style) {
  ListOf(FImpl).Style = style;
  FImpl->Invalidate();
}
int TCustomListBox::ItemHeight() const { return ListOf(FImpl).ItemHeight; }
void TCustomListBox::ItemHeight(int height) {
  // Heights below 1 are raised to 1 before ItemHeightChanged is called.
  ListOf(FImpl).ItemHeight = std::max(1, height);
  ListOf(FImpl).ItemHeightChanged();
}
// Returns the stored vector itself; edits made through it are passed on by calling ItemsChanged,
// which calls EntriesChanged.
std::vector<String>& TCustomListBox::Items() { return ListOf(FImpl).Items; }
void TCustomListBox::ItemsChanged() { ListOf(FImpl).EntriesChanged(); }
int TCustomListBox::ItemIndex() const { return ListOf(FImpl).Chosen(); }
void TCustomListBox::ItemIndex(int index) {
  ui::ListBoxImpl& impl = ListOf(FImpl);
  // The index passes through ValidIndex before Choose sees it.
  impl.Choose(impl.ValidIndex(index));
}
int TCustomListBox::TopIndex() const { return ListOf(FImpl).TopIndex(); }
void TCustomListBox::TopIndex(int index) { ListOf(FImpl).TopIndex(index); }
TCanvas& TCustomListBox::Canvas() { return ListOf(FImpl).Canvas; }

TRect TCustomListBox::ItemRect(int index) const {
  const ui::ListBoxImpl& impl = ListOf(FImpl);
  // The rectangle is relative to the first visible entry. With TopIndex 3 and ItemHeight 16, index
  // 5 gives top 32 and bottom 48, and an entry above the top gets a negative top. Every entry is
  // EntriesWidth wide.
  int top = (index - impl.TopIndex()) * impl.ItemHeight;
  return {0, top, impl.EntriesWidth(), top + impl.ItemHeight};
}

// ---- TComboBox

TComboBox::TComboBox(TForm* owner) : TControl(ui::NewComboBox(this, owner)) {
  ui::AttachControl(owner, this);
}
TComboBox::~TComboBox() = default;

TComboBoxStyle TComboBox::Style() const { return ComboOf(FImpl).Style; }
void TComboBox::Style(TComboBoxStyle style) {
  ComboOf(FImpl).Style = style;
  FImpl->Invalidate();
}
std::vector<String>& TComboBox::Items() { return ComboOf(FImpl).Items; }
void TComboBox::ItemsChanged() { ComboOf(FImpl).EntriesChanged(); }
int TComboBox::ItemIndex() const { return ComboOf(FImpl).Chosen(); }
void TComboBox::ItemIndex(int index) {
  ui::ComboBoxImpl& impl = ComboOf(FImpl);
  impl.Choose(impl.ValidIndex(index));
}
String TComboBox::Text() const {
  const ui::ComboBoxImpl& impl = ComboOf(FImpl);
  // Chosen is checked again with ValidIndex, and a negative result gives an empty string.
  const int index = impl.ValidIndex(impl.Chosen());
  return index >= 0 ? impl.Items[static_cast<size_t>(index)] : String();
}
TCanvas& TComboBox::Canvas() { return ComboOf(FImpl).Canvas; }

void TComboBox::DropDown() {
  // An empty list or a disabled combo box does not drop down.
  if (ComboOf(FImpl).Items.empty() || !Enabled()) return;
  ComboOf(FImpl).DropDown();
}

}  // namespace qv
