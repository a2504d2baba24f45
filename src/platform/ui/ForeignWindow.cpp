#include "platform/ui/ForeignWindow.h"

#include "platform/ui/FltkInternals.h"

namespace qv {

// Window ids come from the command line, so any of them may name nothing:
// every query runs with X errors trapped and a failed one means "no window".

bool IsWindow(HWND window) {
  if (window == 0) return false;
  Display* display = ui::DisplayOrNull();
  if (!display) return false;
  XWindowAttributes attributes;
  return ui::Trapped([&] { return XGetWindowAttributes(display, window, &attributes) != 0; });
}

bool IsWindowVisible(HWND window) {
  if (window == 0) return false;
  Display* display = ui::DisplayOrNull();
  if (!display) return false;
  XWindowAttributes attributes{};
  return ui::Trapped([&] { return XGetWindowAttributes(display, window, &attributes) != 0; }) &&
         attributes.map_state == IsViewable;
}

bool GetWindowRect(HWND window, TRect& rect) {
  if (window == 0) return false;
  Display* display = ui::DisplayOrNull();
  if (!display) return false;
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  bool ok = ui::Trapped([&] {
    Window child;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) != 0;
  });
  if (!ok) return false;
  // The frame includes the X border, which lies outside the origin.
  rect.Left = x - attributes.border_width;
  rect.Top = y - attributes.border_width;
  rect.Right = x + attributes.width + attributes.border_width;
  rect.Bottom = y + attributes.height + attributes.border_width;
  return true;
}

HWND GetParent(HWND window) {
  if (window == 0) return 0;
  Display* display = ui::DisplayOrNull();
  if (!display) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool ok = ui::Trapped(
      [&] { return XQueryTree(display, window, &root, &parent, &children, &count) != 0; });
  if (children) XFree(children);
  if (!ok || parent == root) return 0;
  return static_cast<HWND>(parent);
}

}  // namespace qv
