// Drawing that is the same on every system: the colours, the canvas's
// operations on its target, bitmaps and image lists. Text and the system
// colours' values are each system's (posix/, win32/).
#include "platform/ui/Graphics.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/ui/private/CanvasTarget.h"

namespace qv {

// A colour with 0xFF in the high byte is a system colour, resolved by its low-byte index:
// clBtnFace (0xFF00000F) asks ui::SystemColor for index 15. Any other value keeps only its low 24
// bits, so clNone (0x1FFFFFFF) comes out as 0xFFFFFF.
TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000) != clSystemColor) return color & 0xFFFFFF;
  return ui::SystemColor(static_cast<int>(color & 0xFF));
}

namespace ui {

TColor ClassicSystemColor(int index) {
  // The classic scheme's defaults; any other colour is black.
  struct Entry {
    int index;
    TColor color;
  };
  static constexpr Entry kClassic[] = {
      {5, RGB(255, 255, 255)},   // window
      {6, RGB(0, 0, 0)},         // window frame
      {8, RGB(0, 0, 0)},         // window text
      {13, RGB(10, 36, 106)},    // highlight
      {14, RGB(255, 255, 255)},  // highlight text
      {15, RGB(212, 208, 200)},  // button face
      {16, RGB(128, 128, 128)},  // button shadow
      {17, RGB(128, 128, 128)},  // grey text
      {18, RGB(0, 0, 0)},        // button text
      {20, RGB(255, 255, 255)},  // button highlight
      {21, RGB(64, 64, 64)},     // 3-D dark shadow
  };
  // Linear search over the table; an index that is not listed, such as 19, falls through to black.
  for (const Entry& entry : kClassic)
    if (entry.index == index) return entry.color;
  return RGB(0, 0, 0);
}

}  // namespace ui


namespace {

// Drawing on a bitmap: pixels in memory; text through the system's
// drawing (ui::DrawTextOnBitmap).
struct BitmapTarget : TCanvas::Target {
  explicit BitmapTarget(TBitmap& bitmap) : FBitmap(bitmap) {}
  // Clips the rectangle to the bitmap first, so a negative origin or a size past the edge fills
  // only the overlap. A zero or negative width leaves x1 <= x0 and fills nothing.
  void Fill(int x, int y, int w, int h, TColor rgb) override {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, FBitmap.Width()), y1 = std::min(y + h, FBitmap.Height());
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) FBitmap.Pixel(px, py, rgb);
  }
  // Outside the bitmap Pixel returns clNone, so such points are skipped rather than written;
  // inside, all 24 colour bits are flipped.
  void Invert(int x, int y) override {
    TColor c = FBitmap.Pixel(x, y);
    if (c != clNone) FBitmap.Pixel(x, y, ~c & 0xFFFFFF);
  }
  // The mask, when given, holds one flag per source pixel in row-major order (index y * width +
  // x). Destination pixels off the bitmap are dropped by the Pixel setter's bounds check.
  void Blit(int x, int y, const TBitmap& source, const std::vector<bool>* opaque) override {
    for (int sy = 0; sy < source.Height(); ++sy)
      for (int sx = 0; sx < source.Width(); ++sx)
        if (!opaque || (*opaque)[static_cast<size_t>(sy) * source.Width() + sx])
          FBitmap.Pixel(x + sx, y + sy, source.Pixel(sx, sy));
  }
  void Text(int x, int y, const String& text, const TCanvasFont& font,
            const TColor* background) override {
    ui::DrawTextOnBitmap(FBitmap, x, y, text, font, background);
  }
  TBitmap& FBitmap;
};

}  // namespace

// ---- TCanvas

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;
// Replaces and destroys any previous target; a null target turns the canvas back into a
// measuring-only one.
void TCanvas::SetTarget(std::unique_ptr<Target> target) { FTarget = std::move(target); }

// Measuring goes through the system's text code with the canvas font and needs no target, unlike
// every drawing call below.
int TCanvas::TextWidth(const String& text) { return ui::CanvasTextWidth(Font, text); }

int TCanvas::TextHeight(const String&) { return ui::CanvasTextHeight(Font); }

namespace {
// Throws for a canvas without a target, so a measuring-only canvas fails on each drawing call.
TCanvas::Target& Need(const std::unique_ptr<TCanvas::Target>& target) {
  if (!target) throw Exception("Canvas does not allow drawing");
  return *target;
}
}  // namespace

void TCanvas::FillRect(const TRect& r) {
  Need(FTarget).Fill(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, ColorToRGB(BrushColor));
}

// Four one-pixel fills in the brush colour. Right and Bottom are exclusive, so the lines sit at
// Right - 1 and Bottom - 1, and an empty rectangle draws nothing.
void TCanvas::FrameRect(const TRect& r) {
  Target& t = Need(FTarget);
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;
  TColor c = ColorToRGB(BrushColor);
  t.Fill(r.Left, r.Top, w, 1, c);
  t.Fill(r.Left, r.Bottom - 1, w, 1, c);
  t.Fill(r.Left, r.Top, 1, h, c);
  t.Fill(r.Right - 1, r.Top, 1, h, c);
}

void TCanvas::Rectangle(const TRect& r) {
  Target& t = Need(FTarget);
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;
  // The brush fill comes first so the pen outline drawn after it stays on top.
  t.Fill(r.Left, r.Top, w, h, ColorToRGB(BrushColor));
  TColor pen = ColorToRGB(PenColor);
  t.Fill(r.Left, r.Top, w, 1, pen);
  t.Fill(r.Left, r.Bottom - 1, w, 1, pen);
  t.Fill(r.Left, r.Top, 1, h, pen);
  t.Fill(r.Right - 1, r.Top, 1, h, pen);
}

void TCanvas::TextOut(int x, int y, const String& text) {
  // The brush colour is copied into a local whose address the target takes as the text background;
  // TextOutTransparent passes null instead.
  TColor background = BrushColor;
  Need(FTarget).Text(x, y, text, Font, &background);
}

void TCanvas::TextOutTransparent(int x, int y, const String& text) {
  Need(FTarget).Text(x, y, text, Font, nullptr);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  Need(FTarget).Blit(x, y, bitmap, nullptr);
}

void TCanvas::DrawMasked(int x, int y, const TBitmap& bitmap, const std::vector<bool>& opaque) {
  // A mask whose length is not width * height is rejected before Blit indexes into it.
  if (opaque.size() != static_cast<size_t>(bitmap.Width()) * bitmap.Height())
    throw Exception("Mask size differs from the bitmap");
  Need(FTarget).Blit(x, y, bitmap, &opaque);
}

void TCanvas::DrawFocusRect(const TRect& r) {
  Target& t = Need(FTarget);
  // Every other pixel along the frame, starting at the top-left corner.
  for (int x = r.Left; x < r.Right; ++x) {
    if ((x - r.Left) % 2 == 0) t.Invert(x, r.Top);
    // The bottom row continues the parity from the top-left corner by adding the height minus one,
    // so the dots alternate all the way round. It is skipped for a one-row rectangle, where it
    // would be the top row again. For {0, 0, 4, 3} both rows invert x = 0 and 2, and the middle
    // row inverts only (3, 1).
    if ((x - r.Left + r.Bottom - 1 - r.Top) % 2 == 0 && r.Bottom - 1 > r.Top)
      t.Invert(x, r.Bottom - 1);
  }
  // The side columns start one row down and stop one row short, so corners handled by the rows are
  // not inverted twice.
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    if ((y - r.Top) % 2 == 0) t.Invert(r.Left, y);
    if ((r.Right - 1 - r.Left + y - r.Top) % 2 == 0 && r.Right - 1 > r.Left)
      t.Invert(r.Right - 1, y);
  }
}

void TCanvas::DrawDisabled(int x, int y, const TBitmap& bitmap) {
  Target& t = Need(FTarget);
  // A target that draws the disabled look itself returns true, and nothing else is done.
  if (t.DisabledInk(x, y, bitmap)) return;
  // Ink marks every non-white pixel. The highlight and shadow bitmaps are solid, so only this mask
  // gives them the picture's shape.
  std::vector<bool> ink(static_cast<size_t>(bitmap.Width()) * bitmap.Height());
  for (int py = 0; py < bitmap.Height(); ++py)
    for (int px = 0; px < bitmap.Width(); ++px)
      ink[static_cast<size_t>(py) * bitmap.Width() + px] = bitmap.Pixel(px, py) != clWhite;
  TBitmap highlight(bitmap.Width(), bitmap.Height());
  highlight.Canvas().BrushColor = clBtnHighlight;
  highlight.Canvas().FillRect({0, 0, bitmap.Width(), bitmap.Height()});
  TBitmap shadow(bitmap.Width(), bitmap.Height());
  shadow.Canvas().BrushColor = clBtnShadow;
  shadow.Canvas().FillRect({0, 0, bitmap.Width(), bitmap.Height()});
  // Highlight goes down-right first and the shadow lands on top at the original spot, so the
  // highlight shows only on the lower-right fringe of the ink.
  t.Blit(x + 1, y + 1, highlight, &ink);
  t.Blit(x, y, shadow, &ink);
}

void TCanvas::DrawButtonFrame(TRect& r, bool pushed) {
  Target& t = Need(FTarget);
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return;
  // A target with its own button frame still shrinks rect by two pixels, so callers get the same
  // interior either way.
  if (t.ButtonFrame(r, pushed)) {
    r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    return;
  }
  t.Fill(r.Left, r.Top, w, h, ColorToRGB(clBtnFace));
  // Draws a one-pixel ring inset pixels inside rect. The bottom and right lines come last, so the
  // top-right and bottom-left corners take the bottomRight colour. A ring with no room (rr < l or
  // b < tp) is skipped.
  auto edge = [&](int inset, TColor topLeft, TColor bottomRight) {
    int l = r.Left + inset, tp = r.Top + inset, rr = r.Right - 1 - inset, b = r.Bottom - 1 - inset;
    if (rr < l || b < tp) return;
    t.Fill(l, tp, rr - l + 1, 1, ColorToRGB(topLeft));
    t.Fill(l, tp, 1, b - tp + 1, ColorToRGB(topLeft));
    t.Fill(l, b, rr - l + 1, 1, ColorToRGB(bottomRight));
    t.Fill(rr, tp, 1, b - tp + 1, ColorToRGB(bottomRight));
  };
  // Index 21 of the classic table, the 3-D dark shadow, which has no named constant.
  const TColor darkShadow = clSystemColor | 21;
  // Pushed turns the outer ring dark-over-light and the inner ring shadow-over-face, so the frame
  // looks sunken instead of raised.
  if (pushed) {
    edge(0, darkShadow, clBtnHighlight);
    edge(1, clBtnShadow, clBtnFace);
  } else {
    edge(0, clBtnFace, darkShadow);
    edge(1, clBtnHighlight, clBtnShadow);
  }
  r.Left += 2;
  r.Top += 2;
  r.Right -= 2;
  r.Bottom -= 2;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  Need(FTarget).Fill(x, y, 1, 1, ColorToRGB(color));
}

// ---- TBitmap

TBitmap::TBitmap() { BindCanvas(); }
TBitmap::TBitmap(int width, int height) {
  BindCanvas();
  SetSize(width, height);
}
TBitmap::~TBitmap() = default;
// The copy gets a canvas of its own bound to itself; sharing the source's canvas would keep
// drawing onto the source.
TBitmap::TBitmap(const TBitmap& other)
    : FWidth(other.FWidth), FHeight(other.FHeight), FPixels(other.FPixels) {
  BindCanvas();
}
// Assignment keeps this bitmap's canvas, which already targets *this; only the size and the pixels
// are taken over.
TBitmap& TBitmap::operator=(const TBitmap& other) {
  FWidth = other.FWidth;
  FHeight = other.FHeight;
  FPixels = other.FPixels;
  return *this;
}

void TBitmap::BindCanvas() {
  FCanvas = std::make_unique<TCanvas>();
  FCanvas->SetTarget(std::make_unique<BitmapTarget>(*this));
}

void TBitmap::SetSize(int width, int height) {
  // Negative sizes become zero, and more than 2^26 pixels throws before anything is allocated.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (static_cast<long long>(width) * height > (1LL << 26)) throw Exception("Bitmap too large");
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 3, 0xFF);
  // Row() still reads the old pixels with the old FWidth as stride, so this copy must come before
  // FPixels and FWidth are replaced. Growing 2x2 to 3x1 copies min(1, 2) = 1 row of min(3, 2) = 2
  // pixels; the third pixel stays white (0xFF bytes).
  for (int y = 0; y < std::min(height, FHeight); ++y)
    std::copy_n(Row(y), std::min(width, FWidth) * 3,
                pixels.data() + static_cast<size_t>(y) * width * 3);
  FPixels = std::move(pixels);
  FWidth = width;
  FHeight = height;
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return clNone;
  const std::uint8_t* p = Row(y) + x * 3;
  return RGB(p[0], p[1], p[2]);
}

void TBitmap::Pixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  // System colours are resolved before storing, and the bytes are kept R, G, B to match Row's
  // layout.
  color = ColorToRGB(color);
  std::uint8_t* p = FPixels.data() + (static_cast<size_t>(y) * FWidth + x) * 3;
  p[0] = GetRValue(color);
  p[1] = GetGValue(color);
  p[2] = GetBValue(color);
}

// An empty bitmap has no bottom-left pixel, so it reports clOlive.
TColor TBitmap::TransparentColor() const { return Empty() ? clOlive : Pixel(0, FHeight - 1); }

TCanvas& TBitmap::Canvas() { return *FCanvas; }

// ---- TImageList

TImageList::TImageList(int width, int height) : FWidth(width), FHeight(height) {}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
  // Appends an empty slot and fills it through ReplaceMasked, which does the size check and builds
  // the mask.
  FImages.emplace_back();
  ReplaceMasked(Count() - 1, image, maskColor);
  return Count() - 1;
}

int TImageList::AddWithMask(const TBitmap& image, const std::vector<bool>& opaque) {
  if (image.Width() != FWidth || image.Height() != FHeight ||
      opaque.size() != static_cast<size_t>(FWidth) * FHeight)
    throw Exception("Invalid image size");
  FImages.push_back({image, opaque});
  return Count() - 1;
}

void TImageList::ReplaceMasked(int index, const TBitmap& image, TColor maskColor) {
  if (index < 0 || index >= Count()) throw Exception("Image list index out of bounds");
  if (image.Width() != FWidth || image.Height() != FHeight) {
    throw Exception("Invalid image size");
  }
  Picture& picture = FImages[static_cast<size_t>(index)];
  picture.Pixels = image;
  // Every pixel starts opaque. Each pixel equal to the resolved mask colour, for example clFuchsia
  // 0xFF00FF, is then cleared.
  picture.Opaque.assign(static_cast<size_t>(FWidth) * FHeight, true);
  TColor key = ColorToRGB(maskColor);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x)
      if (image.Pixel(x, y) == key) picture.Opaque[static_cast<size_t>(y) * FWidth + x] = false;
}

TBitmap TImageList::Image(int index) const {
  // An index out of range yields an empty bitmap rather than an error.
  if (index < 0 || index >= Count()) return TBitmap();
  return FImages[static_cast<size_t>(index)].Pixels;
}

bool TImageList::Opaque(int index, int x, int y) const {
  if (index < 0 || index >= Count() || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return false;
  return FImages[static_cast<size_t>(index)].Opaque[static_cast<size_t>(y) * FWidth + x];
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
  if (index < 0 || index >= Count()) return;
  const Picture& picture = FImages[static_cast<size_t>(index)];
  if (enabled) {
    // The background is drawn only under dsNormal with a colour set; other styles draw the masked
    // pixels over whatever is already there.
    if (DrawingStyle == TDrawingStyle::dsNormal && BkColor != clNone) {
      canvas.BrushColor = BkColor;
      canvas.FillRect({x, y, x + FWidth, y + FHeight});
    }
    canvas.DrawMasked(x, y, picture.Pixels, picture.Opaque);
    return;
  }
  // Disabled: the picture's silhouette on white, embossed.
  TBitmap silhouette(FWidth, FHeight);
  // The silhouette starts all white, and transparent pixels are left that way.
  for (int py = 0; py < FHeight; ++py)
    for (int px = 0; px < FWidth; ++px)
      if (picture.Opaque[static_cast<size_t>(py) * FWidth + px]) {
        TColor c = picture.Pixels.Pixel(px, py);
        // Weighted brightness of 30/59/11 percent; opaque pixels darker than 224 become black ink.
        // (128,128,128) gives 128 and turns black. (240,240,240) gives 240 and stays white, so it
        // gets neither highlight nor shadow.
        int luma = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
        if (luma < 224) silhouette.Pixel(px, py, clBlack);
      }
  canvas.DrawDisabled(x, y, silhouette);
}

}  // namespace qv
