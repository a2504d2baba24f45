// The keys that move the selection of a list or a drop-down list, shared by
// both so that they answer the same keys the same way.
#pragma once
#include <algorithm>
#include <optional>

#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

// The item a navigation key selects among `count` items when `index` is
// selected now; pageRows is how far Page Up and Page Down go (0: those keys
// are not the list's). None for a key that is not the list's; with no items
// the key is still the list's, and the answer is not an item.
inline std::optional<int> ListKeyTarget(int key, int index, int count, int pageRows) {
  switch (key) {
    case FL_Up:
      return std::max(0, index - 1);
    case FL_Down:
      return std::min(count - 1, index + 1);
    case FL_Home:
      return 0;
    case FL_End:
      return count - 1;
    case FL_Page_Up:
      if (pageRows <= 0) return std::nullopt;
      return std::max(0, index - pageRows + 1);
    case FL_Page_Down:
      if (pageRows <= 0) return std::nullopt;
      return std::min(count - 1, index + pageRows - 1);
    default:
      return std::nullopt;
  }
}

}  // namespace qv::ui
