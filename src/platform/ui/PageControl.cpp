// The page control as every system has it: its pages and which one shows.
// The tabs are the system's (posix/Pages.cpp, win32/Pages.cpp).
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

constexpr auto PagesOf = ui::ImplAs<ui::PageControlImpl>;

}  // namespace

TPageControl::TPageControl(TForm* owner) : TControl(ui::NewPageControl(this, owner)) {
  ui::AttachControl(owner, this);
}
TPageControl::~TPageControl() = default;

TTabSheet& TPageControl::AddPage(const String& caption) {
  ui::PageControlImpl& impl = PagesOf(FImpl);
  auto page = std::make_unique<TTabSheet>();
  page->Caption = caption;
  page->FOwner = this;
  // PageAdding runs before the sheet is stored, so Sheets does not yet hold the new page when the
  // system sees it.
  impl.PageAdding(*page);
  impl.Sheets.push_back(std::move(page));
  // Only the first page added becomes active; later pages leave the active index alone, and no
  // page is shown or hidden here.
  if (impl.Active < 0) {
    impl.Active = 0;
    impl.ActiveChanged();
  }
  // The reference stays valid because each sheet is held by a unique_ptr; later push_backs move
  // the pointers, not the sheets.
  return *impl.Sheets.back();
}
int TPageControl::PageCount() const { return static_cast<int>(PagesOf(FImpl).Sheets.size()); }
TTabSheet& TPageControl::Page(int index) {
  // at() throws std::out_of_range for a bad index; a negative index converts to a huge size_t and
  // throws too.
  return *PagesOf(FImpl).Sheets.at(static_cast<size_t>(index));
}
int TPageControl::ActivePageIndex() const { return PagesOf(FImpl).Active; }
void TPageControl::ActivePageIndex(int index) {
  ui::PageControlImpl& impl = PagesOf(FImpl);
  // Out-of-range indices are ignored; choosing the current index again still runs ActiveChanged
  // and shows the pages again.
  if (index < 0 || index >= PageCount()) return;
  impl.Active = index;
  impl.ActiveChanged();
  // Controls show only on the chosen page, each still subject to its own visibility flag.
  for (int i = 0; i < PageCount(); ++i) impl.Sheets[static_cast<size_t>(i)]->Show(i == index);
}

void TPageControl::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  // Moving the control moves PageRect, so every control on every page is placed again from its
  // stored page coordinates.
  for (auto& page : PagesOf(FImpl).Sheets)
    for (auto& placed : page->FControls)
      page->Place(*placed.Control, placed.Left, placed.Top, placed.Width, placed.Height);
}

}  // namespace qv
