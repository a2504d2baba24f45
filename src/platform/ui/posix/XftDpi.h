// Private to posix/ (and its tests): the desktop's resolution as the X
// resource database states it for the desktop's programs.
#pragma once
#include <string>

namespace qv::ui {

// The Xft.dpi resource of a resource-manager text (the RESOURCE_MANAGER
// property, "name:\tvalue" lines), rounded; 96 where it is missing, not a
// number or below 96, and at most 960.
int DesktopPixelsPerInch(const std::string& resourceManager);

}  // namespace qv::ui
