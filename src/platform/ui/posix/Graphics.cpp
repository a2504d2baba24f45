// Drawing with FLTK: text on the toolkit's surfaces and bitmaps and its
// measures, the system's colours, and the canvas on a widget's surface.
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/ui/posix/FltkCanvas.h"
#include "platform/ui/posix/FltkInternals.h"

namespace qv {
namespace ui {

TColor SystemColor(int index) { return ClassicSystemColor(index); }

Fl_Font CanvasFontIndex(const TCanvasFont& font) {
  // Only the name, height and boldness reach the font index; the colour is fixed to black and
  // underline is left out, since DrawTextFltk applies both when drawing.
  return FontIndex(TFont{font.Name, font.Height, font.Bold, clBlack});
}

void SelectCanvasFont(const TCanvasFont& font) {
  // The display is opened before the font is chosen, so measuring text also works before any
  // window is shown.
  OpenDisplay();
  fl_font(CanvasFontIndex(font), font.Height);
}

Fl_Color FlColor(TColor color) { return ColorOf(ColorToRGB(color)); }

void DrawTextFltk(int x, int y, const String& text, const TCanvasFont& font,
                  const TColor* background) {
  SelectCanvasFont(font);
  // The width is rounded to the nearest pixel (37.6 becomes 38); the background box spans this
  // width and the font's full height.
  int width = static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())) + 0.5);
  if (background) {
    fl_color(FlColor(*background));
    fl_rectf(x, y, width, fl_height());
  }
  fl_color(FlColor(font.Color));
  // y is the top of the text box, so the baseline is the height minus the descent below it: y 10,
  // height 16, descent 4 gives baseline 22.
  int baseline = y + fl_height() - fl_descent();
  fl_draw(text.c_str(), static_cast<int>(text.size()), x, baseline);
  if (font.Underline) fl_xyline(x, baseline + 1, x + width - 1);
}

int CanvasTextWidth(const TCanvasFont& font, const String& text) {
  SelectCanvasFont(font);
  return static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())) + 0.5);
}

int CanvasTextHeight(const TCanvasFont& font) {
  SelectCanvasFont(font);
  return fl_height();
}

// Text on a bitmap: through an off-screen drawable of the toolkit.
void DrawTextOnBitmap(TBitmap& bitmap, int x, int y, const String& text, const TCanvasFont& font,
                      const TColor* background) {
  int w = bitmap.Width(), h = bitmap.Height();
  // An empty bitmap returns before any display or offscreen is created.
  if (w <= 0 || h <= 0) return;
  OpenDisplay();
  Fl_Offscreen offscreen = fl_create_offscreen(w, h);
  fl_begin_offscreen(offscreen);
  // The rows are copied into one packed buffer of 3 bytes per pixel, which matches fl_draw_image's
  // zero row delta (w * 3 bytes per line).
  std::vector<std::uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  for (int py = 0; py < h; ++py)
    std::copy_n(bitmap.Row(py), w * 3, pixels.data() + static_cast<size_t>(py) * w * 3);
  // The bitmap is drawn into the offscreen first, so the text lands on its pixels and, without a
  // background, leaves the rest unchanged.
  fl_draw_image(pixels.data(), 0, 0, w, h, 3, 0);
  DrawTextFltk(x, y, text, font, background);
  // The offscreen is read back while it is still the drawing target, before fl_end_offscreen.
  fl_read_image(pixels.data(), 0, 0, w, h, 0);
  fl_end_offscreen();
  fl_delete_offscreen(offscreen);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const std::uint8_t* p = pixels.data() + (static_cast<size_t>(py) * w + px) * 3;
      bitmap.Pixel(px, py, RGB(p[0], p[1], p[2]));
    }
}

}  // namespace ui
}  // namespace qv

// ---- the canvas on a widget's surface

namespace qv::ui {

namespace {

// Coordinates are relative to the rectangle at (FX, FY) of the current window, and each drawing
// call is clipped to it.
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
    // A single point is checked against the bounds instead of being clipped; the copy function is
    // restored afterwards so later drawing on the shared GC is not XORed.
    if (x < 0 || y < 0 || x >= FW || y >= FH) return;
    // The server inverts the pixel (exclusive or with white).
    XSetFunction(fl_display, fl_gc, GXxor);
    XSetForeground(fl_display, fl_gc, 0xFFFFFF);
    XDrawPoint(fl_display, fl_window, fl_gc, FX + x, FY + y);
    XSetFunction(fl_display, fl_gc, GXcopy);
  }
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
