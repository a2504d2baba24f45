// Private to this folder: how often the monitors show a new picture.
#pragma once
#include <X11/Xlib.h>

namespace qv::ui {

// The highest refresh rate among the screen's active monitors, in frames
// per second, from RandR; 60 where the server does not say (no RandR, or
// modes without timings, as on a virtual framebuffer).
double RefreshRate(Display* display);

}  // namespace qv::ui
