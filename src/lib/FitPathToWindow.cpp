// The window form of FitPathToWidth, apart from the measuring form so that a
// program that never fits paths to windows does not need a window measure.
#include "lib/QWindowsFuncs.h"

namespace qv {

String FitPathToWidth(HWND window, const String& path, int margin, const String& extraText) {
  if (window == 0) return path;
  const auto meter = OpenWindowTextMeter(window);
  if (!meter) return path;
  return FitPathToWidth(meter.get(), path, margin, extraText);
}

}  // namespace qv
