// Private to posix/: the canvas's FLTK side, and the target for a control
// being painted by the toolkit.
#pragma once
#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include "platform/ui/private/CanvasTarget.h"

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

// A sunken field (a list, a drop-down list's closed field) composed off
// screen and copied in one piece, so a repaint never shows half of it: the
// 3-D frame is drawn on frame, then draw(frame, outer) the rest.
template <typename Draw>
void ComposeSunkenField(Fl_Widget& widget, Draw draw) {
  const int w = widget.w(), h = widget.h();
  if (w <= 0 || h <= 0) return;
  Fl_Offscreen offscreen = fl_create_offscreen(w, h);
  fl_begin_offscreen(offscreen);
  TCanvas frame;
  frame.SetTarget(SurfaceTarget(0, 0, w, h));
  TRect outer{0, 0, w, h};
  frame.DrawButtonFrame(outer, true);
  draw(frame, outer);
  fl_end_offscreen();
  fl_copy_offscreen(widget.x(), widget.y(), w, h, offscreen, 0, 0);
  fl_delete_offscreen(offscreen);
}

}  // namespace qv::ui
