// Private to the forms layer: what a system's page control does when a control
// is placed on one of its pages (on Windows the tab control goes below the
// page's controls; nothing on Linux).
#pragma once
#include "platform/ui/StdCtrls.h"

namespace qv::ui {

void PagePlaced(TPageControl& pages);

}  // namespace qv::ui
