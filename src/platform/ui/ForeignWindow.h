// Tests of a window that another program owns (the host's preview window),
// named by its window id; a window id that names no window is simply not a
// window, never an error.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/Types.h"
#include "platform/picture/IEBitmap.h"

namespace qv {

bool IsWindow(HWND window);
// Mapped and every ancestor mapped (X11: IsViewable).
bool IsWindowVisible(HWND window);
// The window's frame in screen coordinates; false when it is not there.
bool GetWindowRect(HWND window, TRect& rect);
// The parent window (0 for a top-level window or none).
HWND GetParent(HWND window);
// The root window of the default screen: the whole desktop.
HWND GetDesktopWindow();
// True for a window the program can draw in: one that shows output (not
// input-only) at the depth of the program's screen. False also when it is
// not there.
bool CanDrawIn(HWND window);
// The window's inside size (no border); false when it is not there.
bool GetClientSize(HWND window, int& width, int& height);
// The window's inside (no border) in root coordinates, which are the
// desktop's; false when it is not there.
bool GetClientScreenRect(HWND window, TRect& rect);
// The monitors the X server reports (RandR), in root coordinates; the root
// window alone when it reports none.
std::vector<TRect> MonitorRects();
// The desktop that the monitors make up: the smallest rectangle holding
// all of them.
TRect DesktopBounds(const std::vector<TRect>& monitors);

// A drawing surface on another program's window (GetDC .. ReleaseDC): what
// is drawn goes straight into that window, clipped by it. Drawing into a
// window that has gone does nothing.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window);
  ~TWindowDC();
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;

  void FillRect(const TRect& rect, TColor color);
  // The whole bitmap with its top-left corner at (x, y), unscaled (BitBlt,
  // SRCCOPY).
  void Draw(int x, int y, const TIEBitmap& bitmap);

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace qv
