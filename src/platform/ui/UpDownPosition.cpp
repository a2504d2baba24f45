// The up-down's position and presses, the same on every system; its arrows
// are each system's.
#include <algorithm>

#include "platform/ui/StdCtrls.h"

namespace qv {

void TUpDown::Position(int position) { FPosition = std::clamp(position, Min, Max); }

void TUpDown::Press(TUpDownDirection direction) {
  if (direction == TUpDownDirection::updNone) return;
  bool allow = true;
  int newValue = FPosition + (direction == TUpDownDirection::updUp ? 1 : -1);
  if (OnChanging) OnChanging(this, allow, newValue, direction);
  if (allow) Position(newValue);
}

}  // namespace qv
