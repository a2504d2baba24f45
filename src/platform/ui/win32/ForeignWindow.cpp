// Another program's window (the host's preview window) on Win32: the
// system's own calls, which answer "no window" for a handle that names
// none.
#include "platform/ui/win32/FramePresenter.h"

#include <algorithm>

namespace qv {

// A zero handle gives false before ui::Native is reached, so no system call sees it.
bool IsWindow(HWND window) { return window != 0 && ::IsWindow(ui::Native(window)); }

bool IsWindowVisible(HWND window) {
  return window != 0 && ::IsWindowVisible(ui::Native(window));
}

bool GetWindowRect(HWND window, TRect& rect) {
  RECT r;
  if (window == 0 || !::GetWindowRect(ui::Native(window), &r)) return false;
  rect = TRect{r.left, r.top, r.right, r.bottom};
  return true;
}

// GA_PARENT gives the parent window rather than the owner, so an owned top-level window also ends
// up at the desktop and gives 0.
HWND GetParent(HWND window) {
  if (window == 0) return 0;
  ::HWND parent = GetAncestor(ui::Native(window), GA_PARENT);
  // A top-level window's parent is the desktop: none, as the forms see it.
  if (!parent || parent == ::GetDesktopWindow()) return 0;
  return ui::HandleOf(parent);
}

HWND GetDesktopWindow() { return ui::HandleOf(::GetDesktopWindow()); }

bool CanDrawIn(HWND window) { return IsWindow(window); }

bool GetClientSize(HWND window, int& width, int& height) {
  RECT r;
  if (window == 0 || !::GetClientRect(ui::Native(window), &r)) return false;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return true;
}

// A client rectangle always starts at (0,0), so its right and bottom are the width and height. For
// example, a 640x480 client area whose origin sits at screen (100,50) gives {100,50,740,530}.
bool GetClientScreenRect(HWND window, TRect& rect) {
  RECT r;
  if (window == 0 || !::GetClientRect(ui::Native(window), &r)) return false;
  POINT origin{0, 0};
  if (!ClientToScreen(ui::Native(window), &origin)) return false;
  rect = TRect{origin.x, origin.y, origin.x + r.right, origin.y + r.bottom};
  return true;
}

namespace {
// The LPARAM carries the vector from MonitorRects. Returning TRUE keeps the enumeration going, so
// every monitor is added.
BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<TRect>*>(list)->push_back(
      TRect{area->left, area->top, area->right, area->bottom});
  return TRUE;
}
}  // namespace

std::vector<TRect> MonitorRects() {
  std::vector<TRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  // With no monitor reported, the list still holds one rectangle: the primary screen's size at the
  // origin.
  if (monitors.empty())
    monitors.push_back(TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  return monitors;
}

struct TWindowDC::Impl {
  ::HWND Window = nullptr;
  HDC Dc = nullptr;
};

TWindowDC::TWindowDC(HWND window) : FImpl(std::make_unique<Impl>()) {
  FImpl->Window = ui::Native(window);
  // The DC is taken only for a live window. Otherwise Dc stays null and FillRect and Draw return
  // without drawing.
  if (window != 0 && ::IsWindow(FImpl->Window)) FImpl->Dc = GetDC(FImpl->Window);
}

TWindowDC::~TWindowDC() {
  // Released with the same window GetDC was given.
  if (FImpl->Dc) ReleaseDC(FImpl->Window, FImpl->Dc);
}

void TWindowDC::FillRect(const TRect& rect, TColor color) {
  if (!FImpl->Dc) return;
  RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  ::FillRect(FImpl->Dc, &area, brush);
  DeleteObject(brush);
  GdiFlush();
}

void TWindowDC::Draw(int x, int y, const TIEBitmap& bitmap) {
  // Only a non-empty 24-bit RGB bitmap is drawn; any other bitmap is skipped silently.
  if (!FImpl->Dc || bitmap.PixelFormat() != TIEPixelFormat::ie24RGB || bitmap.IsEmpty()) return;
  ui::DibSection dib;
  if (!dib.Create(bitmap.Width(), bitmap.Height())) return;
  for (int row = 0; row < bitmap.Height(); ++row)
    ui::RgbToBgr(bitmap.ScanLine(row), dib.Row(row), bitmap.Width());
  // Flushes GDI's batched work after the rows were written straight into the DIB's memory, before
  // BitBlt reads them.
  GdiFlush();
  BitBlt(FImpl->Dc, x, y, bitmap.Width(), bitmap.Height(), dib.Dc(), 0, 0, SRCCOPY);
  GdiFlush();
}

}  // namespace qv
