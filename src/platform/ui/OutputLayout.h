// Where each output of a desktop that places its outputs in logical units
// (a Wayland compositor) lies in the show's pixels. The show draws one
// picture over the whole desktop, so the desktop needs one pixel grid: the
// outputs' logical layout times the largest output scale, so that the
// output with the most pixels per logical unit shows the picture at its
// full resolution, and outputs side by side stay side by side.
#pragma once
#include <vector>

#include "platform/core/Types.h"

namespace qv {

struct TOutputPlacement {
  int X = 0, Y = 0;           // logical position
  int Width = 0, Height = 0;  // logical size
  double Scale = 1;           // device pixels per logical unit (1.5 for 150 %)
};

// The factor from logical units to the show's pixels: the largest scale,
// never below 1.
double ShowPixelsPerUnit(const std::vector<TOutputPlacement>& outputs);

// Each output's rectangle in the show's pixels (edges rounded, so
// neighbours share their edge).
std::vector<TRect> OutputsInShowPixels(const std::vector<TOutputPlacement>& outputs,
                                       double pixelsPerUnit);

// A logical length on an output of the given scale in device pixels.
int DevicePixels(int logical, double scale);

}  // namespace qv
