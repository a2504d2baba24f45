/*
 * Answers questions about other programs' X windows (whether they exist or are viewable, their
 * frame and client rectangles, their parent, the root) and lists the monitors' rectangles. Most
 * queries go through AttributesOf or PlacementOf, which give nothing for a zero handle, a missing
 * display or a trapped X error. TWindowDC draws into such a window: the constructor opens the
 * display and makes a GC, FillRect and Draw use it with errors trapped, and the destructor frees
 * it and flushes. Monitors come from the native show when it is chosen, else from RandR, else the
 * root's size.
 */
#include "platform/ui/ForeignWindow.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <optional>

#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/FramePresenter.h"
#include "platform/ui/private/NativeShow.h"

namespace qv {

// Window ids come from the command line, so any of them may name nothing:
// every query runs with X errors trapped and a failed one means "no window".

namespace {

// The window's attributes; nothing when it names no window (or there is no
// display).
std::optional<XWindowAttributes> AttributesOf(HWND window) {
  if (window == 0) return std::nullopt;
  Display* display = ui::DisplayOrNull();
  if (!display) return std::nullopt;
  XWindowAttributes attributes{};
  if (!ui::Trapped([&] { return XGetWindowAttributes(display, window, &attributes) != 0; }))
    return std::nullopt;
  return attributes;
}

// The window's attributes and where its origin lies on the root.
bool PlacementOf(HWND window, XWindowAttributes& attributes, int& x, int& y) {
  if (window == 0) return false;
  Display* display = ui::DisplayOrNull();
  if (!display) return false;
  return ui::Trapped([&] {
    Window child;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) != 0;
  });
}

}  // namespace

bool IsWindow(HWND window) { return AttributesOf(window).has_value(); }

bool IsWindowVisible(HWND window) {
  const auto attributes = AttributesOf(window);
  return attributes && attributes->map_state == IsViewable;
}

bool GetWindowRect(HWND window, TRect& rect) {
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  if (!PlacementOf(window, attributes, x, y)) return false;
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
  // A window whose parent is the root is top-level and reports no parent, as does a failed query.
  if (!ok || parent == root) return 0;
  return static_cast<HWND>(parent);
}

HWND GetDesktopWindow() {
  Display* display = ui::OpenDisplay();
  return static_cast<HWND>(DefaultRootWindow(display));
}

bool CanDrawIn(HWND window) {
  const auto attributes = AttributesOf(window);
  if (!attributes) return false;
  Display* display = ui::DisplayOrNull();
  // Drawing needs an input-output window of the depth the pixels are made for: FLTK's visual once
  // it is set, else the screen's default.
  const int depth = fl_visual ? fl_visual->depth : DefaultDepth(display, DefaultScreen(display));
  return attributes->c_class == InputOutput && attributes->depth == depth;
}

bool GetClientSize(HWND window, int& width, int& height) {
  const auto attributes = AttributesOf(window);
  if (!attributes) return false;
  width = attributes->width;
  height = attributes->height;
  return true;
}

bool GetClientScreenRect(HWND window, TRect& rect) {
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  if (!PlacementOf(window, attributes, x, y)) return false;
  // Unlike GetWindowRect, the border is left out: origin (100, 50) and width 200 give Left 100,
  // Right 300.
  rect = TRect{x, y, x + attributes.width, y + attributes.height};
  return true;
}

std::vector<TRect> MonitorRects() {
  if (ui::NativeShowChosen()) return ui::NativeMonitorRects();
  Display* display = ui::OpenDisplay();
  const int screen = DefaultScreen(display);
  const std::vector<TRect> root{
      TRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}};
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // Monitors came with RandR 1.5; an older server has the root alone.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 5))
    return root;
  int count = 0;
  XRRMonitorInfo* monitors = nullptr;
  ui::Trapped([&] {
    monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    return monitors != nullptr;
  });
  // A failed or trapped monitor query falls back to the root's whole size.
  if (!monitors) return root;
  std::vector<TRect> rects;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    // Monitors of zero width or height are skipped; if none remain, the root rectangle is returned
    // instead.
    if (m.width > 0 && m.height > 0) rects.push_back(TRect{m.x, m.y, m.x + m.width, m.y + m.height});
  }
  XRRFreeMonitors(monitors);
  return rects.empty() ? root : rects;
}

struct TWindowDC::Impl {
  Display* Connection = nullptr;
  Window Target = 0;
  GC Context = nullptr;
  ui::FramePresenter Presenter;
};

TWindowDC::TWindowDC(HWND window) : FImpl(std::make_unique<Impl>()) {
  FImpl->Connection = ui::OpenDisplay();
  FImpl->Target = window;
  ui::NoteForeignWindow(window);
  ui::Trapped([&] {
    // FillRect and Draw do nothing while no GC was made.
    FImpl->Context = XCreateGC(FImpl->Connection, window, 0, nullptr);
    return true;
  });
}

TWindowDC::~TWindowDC() {
  if (FImpl->Context) XFreeGC(FImpl->Connection, FImpl->Context);
  // Sends the queued drawing to the server before the object goes.
  XFlush(FImpl->Connection);
}

void TWindowDC::FillRect(const TRect& rect, TColor color) {
  if (!FImpl->Context || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  // 0x00BBGGRR to the usual true-colour visual's 0x00RRGGBB.
  const unsigned long pixel = ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
  ui::Trapped([&] {
    XSetForeground(FImpl->Connection, FImpl->Context, pixel);
    XFillRectangle(FImpl->Connection, FImpl->Target, FImpl->Context, rect.Left, rect.Top,
                   static_cast<unsigned>(rect.Right - rect.Left),
                   static_cast<unsigned>(rect.Bottom - rect.Top));
    return true;
  });
}

void TWindowDC::Draw(int x, int y, const TIEBitmap& bitmap) {
  if (!FImpl->Context || bitmap.IsEmpty()) return;
  ui::Trapped([&] {
    // The area drawn is the bitmap's own size at (x, y).
    FImpl->Presenter.Present(FImpl->Connection, FImpl->Target, x, y, bitmap.Width(),
                             bitmap.Height(), bitmap, clBlack);
    return true;
  });
}

}  // namespace qv
