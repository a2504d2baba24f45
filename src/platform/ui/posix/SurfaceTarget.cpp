/*
 * A canvas target that draws into FLTK's current window at an origin, clipped to a width and
 * height. The canvas's coordinates are relative to that origin; each drawing call pushes the clip,
 * draws with FLTK or Xlib, and pops it again, so the clip stack is left as found. SurfaceTarget
 * builds one for an area, as a widget's draw does for its own box.
 */
#include <FL/fl_draw.H>

#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

namespace {

class Surface : public TCanvas::Target {
 public:
  Surface(int x, int y, int w, int h) : FX(x), FY(y), FW(w), FH(h) {}
  void Fill(int x, int y, int w, int h, TColor rgb) override {
    Clip();
    fl_color(ColorOf(rgb));
    fl_rectf(FX + x, FY + y, w, h);
    fl_pop_clip();
  }
  void Invert(int x, int y) override {
    // No clip is pushed here: points outside the area are dropped by hand instead.
    if (x < 0 || y < 0 || x >= FW || y >= FH) return;
    // The server inverts the pixel (exclusive or with white).
    XSetFunction(fl_display, fl_gc, GXxor);
    XSetForeground(fl_display, fl_gc, 0xFFFFFF);
    XDrawPoint(fl_display, fl_window, fl_gc, FX + x, FY + y);
    // The function is put back to copy, so later drawing with FLTK's shared gc does not xor too.
    XSetFunction(fl_display, fl_gc, GXcopy);
  }
  // Rows are sent one at a time as 3-byte pixels; the mask, when given, is indexed by row times
  // width plus column.
  void Blit(int x, int y, const TBitmap& source, const std::vector<bool>* opaque) override {
    Clip();
    int w = source.Width();
    for (int sy = 0; sy < source.Height(); ++sy) {
      const std::uint8_t* row = source.Row(sy);
      if (!opaque) {
        fl_draw_image(row, FX + x, FY + y + sy, w, 1, 3, 0);
        continue;
      }
      // Runs of opaque pixels, one transfer each.
      int sx = 0;
      // Example: a row mask of 0 1 1 0 1 gives two transfers, two pixels from column 1 and one
      // from column 4; an all-clear row sends nothing.
      while (sx < w) {
        while (sx < w && !(*opaque)[static_cast<size_t>(sy) * w + sx]) ++sx;
        int start = sx;
        while (sx < w && (*opaque)[static_cast<size_t>(sy) * w + sx]) ++sx;
        if (sx > start)
          fl_draw_image(row + start * 3, FX + x + start, FY + y + sy, sx - start, 1, 3, 0);
      }
    }
    fl_pop_clip();
  }
  void Text(int x, int y, const String& text, const TCanvasFont& font,
            const TColor* background) override {
    Clip();
    DrawTextFltk(FX + x, FY + y, text, font, background);
    fl_pop_clip();
  }

 private:
  void Clip() { fl_push_clip(FX, FY, FW, FH); }
  int FX, FY, FW, FH;
};

}  // namespace

std::unique_ptr<TCanvas::Target> SurfaceTarget(int originX, int originY, int width, int height) {
  return std::make_unique<Surface>(originX, originY, width, height);
}

}  // namespace qv::ui
