// Private to this folder: what a canvas draws on, and the target for a
// control being painted by the toolkit.
#pragma once
#include <FL/Enumerations.H>

#include <vector>

#include "platform/ui/Graphics.h"

namespace qv {

struct TCanvas::Target {
  virtual ~Target() = default;
  // Colours arrive resolved (0x00BBGGRR).
  virtual void Fill(int x, int y, int w, int h, TColor rgb) = 0;
  virtual void Invert(int x, int y) = 0;
  virtual void Blit(int x, int y, const TBitmap& source, const std::vector<bool>* opaque) = 0;
  virtual void Text(int x, int y, const String& text, const TCanvasFont& font,
                    const TColor* background) = 0;
};

namespace ui {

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

}  // namespace ui
}  // namespace qv
