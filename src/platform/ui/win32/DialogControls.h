// Private to win32/: the canvas on a GDI device context, the off-screen
// composition of a control's paint, and the dialog controls' shared helpers.
// Include after Win32Internals.h.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/private/CanvasTarget.h"
#include "platform/ui/win32/Win32Internals.h"

// The canvas's method, not the system's macro of that name.
#undef TextOut

namespace qv::ui {

// Draws on a device context; originX/Y is the canvas's (0, 0) there, and
// drawing is clipped to width x height from it. Push-button frames and
// disabled pictures are the system's own (DrawFrameControl, DrawState).
std::unique_ptr<TCanvas::Target> DcTarget(HDC dc, int originX, int originY, int width, int height);

// A paint composed off screen and shown in one piece: draw on Dc() in the
// coordinates of the rectangle given, then Present() copies it to the
// target device context.
class OffscreenPaint {
 public:
  OffscreenPaint(HDC target, const RECT& area);
  ~OffscreenPaint();
  OffscreenPaint(const OffscreenPaint&) = delete;
  OffscreenPaint& operator=(const OffscreenPaint&) = delete;
  HDC Dc() const { return FDc; }
  // A canvas on the off-screen picture in the target's coordinates.
  std::unique_ptr<TCanvas::Target> Target();
  void Present();

 private:
  HDC FTarget;
  RECT FArea;
  HDC FDc = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
};

// The form library's state of an owner-drawn entry the system asks for; a
// control the system shows disabled draws all its entries disabled.
TOwnerDrawState OwnerDrawState(const DRAWITEMSTRUCT& item);

struct EntriesImpl;

// Paints the entry the system asks for of a list or drop-down list, off
// screen: the control's canvas gets its font and the entry's colours (the
// highlight when selected, else background), then ownerDraw draws (the
// program's OnDrawItem in the owner-draw style; nullptr: the standard
// style's text, grey when disabled), then the focus. Where there is no such
// entry (the closed field of an empty drop-down), ownerDraw is not asked.
void PaintOwnerDrawnEntry(const DRAWITEMSTRUCT& item, EntriesImpl& entries, TColor background,
                          const TDrawItemEvent* ownerDraw);

// The keys a list or drop-down list takes: all but the dialog's own (Tab,
// Enter, Escape).
bool ListWantsKey(WPARAM key);

// The entry chosen in the system's list or drop-down list, -1 for none;
// getCurSel is LB_GETCURSEL or CB_GETCURSEL.
int ChosenEntry(::HWND window, UINT getCurSel);

// The system's colour (GetSysColor) for a resolved form-library colour.
COLORREF ColorRef(TColor color);

// A brush of a colour, made once and kept (for WM_CTLCOLOR* answers).
HBRUSH SolidBrush(TColor color);

// The control's tooltip: added to its form's tooltip window, changed or
// removed as the control's Hint and ShowHint say.
void UpdateTooltip(TControl::Impl& impl);

// The text a control's tooltip shows now; empty when it has none.
String TooltipText(TControl::Impl& impl);

// The control of a form-library type behind a window, or nullptr.
template <typename T>
T* ControlOfWindow(::HWND window) {
  TControl::Impl* impl = ImplOfWindow(window);
  return impl ? dynamic_cast<T*>(impl->Owner) : nullptr;
}

}  // namespace qv::ui

namespace qv {
// The files named by the open dialog's answer: one full path, or a folder
// and the names chosen in it, each ended by NUL, the whole by another NUL.
std::vector<String> SelectedFiles(const char* names, size_t size);
}  // namespace qv
