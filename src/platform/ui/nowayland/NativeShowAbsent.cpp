// A build without the Wayland half (its packages were missing): the show
// goes to X11 always, and only an explicit request for Wayland is refused.
#include <cstdlib>
#include <string>

#include "platform/ui/private/NativeShow.h"

namespace qv::ui {

bool NativeShowChosen() { return false; }
std::vector<TRect> NativeMonitorRects() { return {}; }
void ShowNatively(TForm&) {}
void HideNatively(TForm&) {}
NativeShow* NativeShowOf(const TForm*) { return nullptr; }
void ReportBelowNativeShow(const String&) {}

}  // namespace qv::ui

namespace qv {

bool UseSessionDisplayForShow(TShowLayer) {
  const char* wanted = std::getenv("QUORLUNE_DISPLAY");
  if (wanted && std::string(wanted) == "wayland")
    throw Exception("This build of the program has no Wayland show");
  return false;
}

}  // namespace qv
