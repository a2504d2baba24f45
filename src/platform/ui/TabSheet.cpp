// A page's controls: placed in the page's coordinates, shown only with
// their page (and while their own visibility says so). The same on every
// system; the page control itself is each system's.
#include <algorithm>

#include "platform/ui/StdCtrls.h"
#include "platform/ui/private/PagePlacement.h"

namespace qv {

void TTabSheet::Place(TControl& control, int left, int top, int width, int height) {
  TRect area = FOwner->PageRect();
  control.SetBounds(area.Left + left, area.Top + top, width, height);
  auto it = std::find_if(FControls.begin(), FControls.end(),
                         [&](const Placed& p) { return p.Control == &control; });
  if (it == FControls.end()) {
    FControls.push_back({&control, left, top, width, height, true});
  } else {
    *it = {&control, left, top, width, height, it->Visible};
  }
  bool shown = FOwner->ActivePageIndex() >= 0 && &FOwner->Page(FOwner->ActivePageIndex()) == this;
  control.Visible(shown && ControlVisible(control));
  ui::PagePlaced(*FOwner);
}

void TTabSheet::ControlVisible(TControl& control, bool visible) {
  for (Placed& p : FControls)
    if (p.Control == &control) {
      p.Visible = visible;
      bool shown = &FOwner->Page(FOwner->ActivePageIndex()) == this;
      control.Visible(shown && visible);
    }
}

bool TTabSheet::ControlVisible(const TControl& control) const {
  for (const Placed& p : FControls)
    if (p.Control == &control) return p.Visible;
  return false;
}

void TTabSheet::Show(bool shown) {
  for (Placed& p : FControls) p.Control->Visible(shown && p.Visible);
}

}  // namespace qv
