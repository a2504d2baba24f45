// Private to posix/: the canvas's FLTK side, and the target for a control
// being painted by the toolkit.
#pragma once
#include <FL/Enumerations.H>

#include "platform/ui/CanvasTarget.h"

namespace qv::ui {

Fl_Font CanvasFontIndex(const TCanvasFont& font);
void SelectCanvasFont(const TCanvasFont& font);
Fl_Color FlColor(TColor color);
// Text at the current drawing surface (top-left at x, y).
void DrawTextFltk(int x, int y, const String& text, const TCanvasFont& font,
                  const TColor* background);

// Draws on the toolkit's current surface (a window or an off-screen
// buffer) inside a widget's paint; originX/Y is the control's top-left
// there. Drawing is clipped to the control.
std::unique_ptr<TCanvas::Target> SurfaceTarget(int originX, int originY, int width, int height);

}  // namespace qv::ui
