// Pixels read back through GDI for the end-to-end tests under Wine.
#pragma once
#include <windows.h>

#include "support/Screenshot.h"

namespace qv::wintest {

// Pixels of an area of a device context (the screen's, a window's or a
// memory one), R G B, rows top-down.
qv::test::Screenshot Capture(HDC source, int x, int y, int width, int height);
// The same of the screen.
qv::test::Screenshot CaptureScreen(int x, int y, int width, int height);

}  // namespace qv::wintest
