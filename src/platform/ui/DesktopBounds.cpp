// The desktop that the monitors make up, on any system.
#include <algorithm>

#include "platform/ui/ForeignWindow.h"

namespace qv {

TRect DesktopBounds(const std::vector<TRect>& monitors) {
  if (monitors.empty()) return TRect{};
  TRect bounds = monitors.front();
  for (const TRect& r : monitors) {
    bounds.Left = std::min(bounds.Left, r.Left);
    bounds.Top = std::min(bounds.Top, r.Top);
    bounds.Right = std::max(bounds.Right, r.Right);
    bounds.Bottom = std::max(bounds.Bottom, r.Bottom);
  }
  return bounds;
}

}  // namespace qv
