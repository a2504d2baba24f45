/*
 * Callers take the factor from ShowPixelsPerUnit, then pass it to OutputsInShowPixels, which maps
 * each output's logical rectangle onto that one grid; DevicePixels converts a single length for
 * one output.
 */
#include "platform/ui/OutputLayout.h"

#include <algorithm>
#include <cmath>

namespace qv {

double ShowPixelsPerUnit(const std::vector<TOutputPlacement>& outputs) {
  double factor = 1;
  for (const TOutputPlacement& output : outputs) factor = std::max(factor, output.Scale);
  return factor;
}

std::vector<TRect> OutputsInShowPixels(const std::vector<TOutputPlacement>& outputs,
                                       double pixelsPerUnit) {
  const auto at = [pixelsPerUnit](int logical) {
    return static_cast<int>(std::lround(logical * pixelsPerUnit));
  };
  std::vector<TRect> rects;
  rects.reserve(outputs.size());
  for (const TOutputPlacement& o : outputs)
    rects.push_back(TRect{at(o.X), at(o.Y), at(o.X + o.Width), at(o.Y + o.Height)});
  return rects;
}

int DevicePixels(int logical, double scale) {
  // Never below 1, so a logical length of 0 still gives 1.
  return std::max(1, static_cast<int>(std::lround(logical * scale)));
}

}  // namespace qv
