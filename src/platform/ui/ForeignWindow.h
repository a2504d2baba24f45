// Tests of a window that another program owns (the host's preview window),
// named by its window id; a window id that names no window is simply not a
// window, never an error.
#pragma once
#include "platform/core/Types.h"

namespace qv {

bool IsWindow(HWND window);
// Mapped and every ancestor mapped (X11: IsViewable).
bool IsWindowVisible(HWND window);
// The window's frame in screen coordinates; false when it is not there.
bool GetWindowRect(HWND window, TRect& rect);
// The parent window (0 for a top-level window or none).
HWND GetParent(HWND window);

}  // namespace qv
