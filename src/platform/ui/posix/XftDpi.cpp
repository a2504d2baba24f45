/*
 * Reads the desktop's resolution from resource-manager text. Each line is split at its first
 * colon, blanks are stripped from the name, and only Xft.dpi lines are kept. Their value is
 * parsed, rounded and clamped.
 */
#include "platform/ui/posix/XftDpi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv::ui {

int DesktopPixelsPerInch(const std::string& resourceManager) {
  // Worked values: "Xft.dpi:\t143.6" gives 144, "Xft.dpi: 50" rises to 96 and "Xft.dpi: 2000"
  // drops to 960. A later Xft.dpi line that fails to parse sets the result back to 96.
  constexpr int kDefault = 96, kMost = 960;
  int found = kDefault;
  size_t start = 0;
  while (start < resourceManager.size()) {
    size_t end = resourceManager.find('\n', start);
    if (end == std::string::npos) end = resourceManager.size();
    const std::string line = resourceManager.substr(start, end - start);
    // A last line with no newline sets start to size + 1, which ends the loop.
    start = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(
        std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }),
        name.end());
    if (name != "Xft.dpi") continue;
    const std::string value = line.substr(colon + 1);
    char* after = nullptr;
    const double dpi = std::strtod(value.c_str(), &after);
    // The value counts only when strtod read something and only spaces, tabs or a CR follow. So
    // "96x" or an empty value gives 96. Huge numbers are capped at 1e6 before rounding, so the int
    // conversion stays in range.
    const bool number = after != value.c_str() &&
                        std::all_of(static_cast<const char*>(after), value.c_str() + value.size(),
                                    [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    // The last setting counts, as in the resource database.
    found = number && std::isfinite(dpi)
                ? std::clamp(static_cast<int>(std::lround(std::min(dpi, 1e6))), kDefault, kMost)
                : kDefault;
  }
  return found;
}

}  // namespace qv::ui
