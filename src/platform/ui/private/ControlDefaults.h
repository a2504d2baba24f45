// Private to the forms layer: the size and font of each kind of dialog
// control until the program sets its own, the form library's defaults, the
// same on every system.
#pragma once
#include "platform/ui/Controls.h"

namespace qv::ui {

struct ControlDefaults {
  int Width;
  int Height;
  TFont Font;
};

// The dialog controls' font.
inline const TFont kControlFont{"MS Sans Serif", 11, false, clBlack};

inline const ControlDefaults kButtonDefaults{75, 25, kControlFont};
inline const ControlDefaults kCheckBoxDefaults{97, 17, kControlFont};
inline const ControlDefaults kEditDefaults{121, 21, kControlFont};
inline const ControlDefaults kListBoxDefaults{121, 97, kControlFont};
inline const ControlDefaults kComboBoxDefaults{145, 21, kControlFont};
inline const ControlDefaults kMemoDefaults{185, 89, TFont{"Arial", 13, false, clBlack}};
inline const ControlDefaults kPageControlDefaults{289, 193, kControlFont};

}  // namespace qv::ui
