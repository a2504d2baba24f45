// Drawing on GDI: text and its measures in the forms' fonts, the canvas on
// a device context, text on a bitmap through a DIB section, and the
// system's colours.
#include "platform/ui/win32/DialogControls.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace qv::ui {

// Keeps only the low 24 bits, the RGB part of the COLORREF.
TColor SystemColor(int index) { return static_cast<TColor>(GetSysColor(index)) & 0xFFFFFF; }

COLORREF ColorRef(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)); }

// Brushes are cached by the resolved RGB value under a mutex and are never deleted here, so a
// caller must not delete the brush it is given.
HBRUSH SolidBrush(TColor color) {
  static std::mutex lock;
  static std::map<TColor, HBRUSH> brushes;
  std::lock_guard<std::mutex> guard(lock);
  TColor rgb = ColorToRGB(color);
  auto found = brushes.find(rgb);
  if (found != brushes.end()) return found->second;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(rgb));
  brushes.emplace(rgb, brush);
  return brush;
}

namespace {

// A memory device context on the screen's format with a font selected,
// for measuring.
class MeasuringDc {
 public:
  explicit MeasuringDc(const TCanvasFont& font) : FDc(CreateCompatibleDC(nullptr)) {
    if (!FDc) throw Exception("Cannot create a device context for text");
    // The previous object is kept so that the destructor can select it back before the DC is
    // deleted.
    FOld = SelectObject(FDc, FontHandle(font));
  }
  ~MeasuringDc() {
    SelectObject(FDc, FOld);
    DeleteDC(FDc);
  }
  HDC Dc() const { return FDc; }

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

// A null background draws the text transparently; a given background makes the text cells opaque
// in that colour. TA_TOP makes (x,y) the text's top-left corner.
void SelectTextColours(HDC dc, const TCanvasFont& font, const TColor* background) {
  SetTextColor(dc, ColorRef(font.Color));
  if (background) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorRef(*background));
  } else {
    SetBkMode(dc, TRANSPARENT);
  }
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

// One row of pixels as a 32-bit DIB of one line.
struct RowDib {
  // At least one element is allocated, so data() points at storage even for a zero width. Blit
  // rewrites biWidth for each run, and biHeight 1 keeps it to a single row.
  explicit RowDib(int width) : Pixels(static_cast<size_t>(std::max(width, 1))) {
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = width;
    Info.bmiHeader.biHeight = 1;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
  }
  BITMAPINFO Info{};
  std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB
};

// Bytes R,G,B become 0x00RRGGBB, which a 32-bit BI_RGB DIB stores in memory as B,G,R,0. For
// example, (10,20,30) gives 0x000A141E.
std::uint32_t DibPixel(const std::uint8_t* rgb) {
  return (static_cast<std::uint32_t>(rgb[0]) << 16) | (static_cast<std::uint32_t>(rgb[1]) << 8) |
         rgb[2];
}

// Drawing on a device context, clipped to the canvas's rectangle.
class DcSurface : public TCanvas::Target {
 public:
  DcSurface(HDC dc, int x, int y, int w, int h) : FDc(dc), FX(x), FY(y), FW(w), FH(h) {}

  void Fill(int x, int y, int w, int h, TColor rgb) override {
    Clipped([&] {
      RECT r{FX + x, FY + y, FX + x + w, FY + y + h};
      SetDCBrushColor(FDc, static_cast<COLORREF>(rgb));
      // The stock DC brush takes the colour set just above, so no brush is created or freed for
      // each fill.
      FillRect(FDc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    });
  }

  void Invert(int x, int y) override {
    // Points outside the canvas rectangle are dropped here rather than left to clipping.
    if (x < 0 || y < 0 || x >= FW || y >= FH) return;
    PatBlt(FDc, FX + x, FY + y, 1, 1, DSTINVERT);
  }

  void Blit(int x, int y, const TBitmap& source, const std::vector<bool>* opaque) override {
    Clipped([&] {
      const int w = source.Width();
      RowDib row(w);
      for (int sy = 0; sy < source.Height(); ++sy) {
        const std::uint8_t* pixels = source.Row(sy);
        int sx = 0;
        while (sx < w) {
          // Runs of opaque pixels, one transfer each.
          while (sx < w && opaque && !(*opaque)[static_cast<size_t>(sy) * w + sx]) ++sx;
          const int start = sx;
          while (sx < w && (!opaque || (*opaque)[static_cast<size_t>(sy) * w + sx])) ++sx;
          // Reached only after trailing transparent pixels, when sx already equals w, so the loop
          // ends.
          if (sx == start) continue;
          const int count = sx - start;
          row.Info.bmiHeader.biWidth = count;
          for (int i = 0; i < count; ++i) row.Pixels[i] = DibPixel(pixels + (start + i) * 3);
          SetDIBitsToDevice(FDc, FX + x + start, FY + y + sy, count, 1, 0, 0, 0, 1,
                            row.Pixels.data(), &row.Info, DIB_RGB_COLORS);
        }
      }
    });
  }

  void Text(int x, int y, const String& text, const TCanvasFont& font,
            const TColor* background) override {
    Clipped([&] {
      HGDIOBJ old = SelectObject(FDc, FontHandle(font));
      SelectTextColours(FDc, font, background);
      TextOutA(FDc, FX + x, FY + y, text.data(), static_cast<int>(text.size()));
      SelectObject(FDc, old);
    });
  }

  bool ButtonFrame(const TRect& r, bool pushed) override {
    Clipped([&] {
      RECT rect{FX + r.Left, FY + r.Top, FX + r.Right, FY + r.Bottom};
      DrawFrameControl(FDc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    });
    return true;
  }

  bool DisabledInk(int x, int y, const TBitmap& picture) override {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0) return true;
    // A one-bit picture: 0 (black) is ink, 1 the rest; rows padded to 16 bits.
    const int stride = (w + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(static_cast<size_t>(stride) * h, 0xFF);
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px)
        if (picture.Pixel(px, py) != clWhite)
          bits[static_cast<size_t>(py) * stride + px / 8] &= static_cast<std::uint8_t>(~(0x80 >> (px % 8)));
    HBITMAP mono = CreateBitmap(w, h, 1, 1, bits.data());
    // When no monochrome bitmap can be made, nothing is drawn and the result is false.
    if (!mono) return false;
    Clipped([&] {
      DrawStateA(FDc, nullptr, nullptr, reinterpret_cast<LPARAM>(mono), 0, FX + x, FY + y, w, h,
                 DST_BITMAP | DSS_DISABLED);
    });
    DeleteObject(mono);
    return true;
  }

 private:
  template <typename F>
  void Clipped(F draw) {
    int saved = SaveDC(FDc);
    IntersectClipRect(FDc, FX, FY, FX + FW, FY + FH);
    draw();
    RestoreDC(FDc, saved);
  }
  HDC FDc;
  int FX, FY, FW, FH;
};

}  // namespace

std::unique_ptr<TCanvas::Target> DcTarget(HDC dc, int originX, int originY, int width,
                                          int height) {
  return std::make_unique<DcSurface>(dc, originX, originY, width, height);
}

int CanvasTextWidth(const TCanvasFont& font, const String& text) {
  MeasuringDc measure(font);
  SIZE size{};
  GetTextExtentPoint32A(measure.Dc(), text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int CanvasTextHeight(const TCanvasFont& font) {
  MeasuringDc measure(font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(measure.Dc(), &metrics);
  // tmHeight is ascent plus descent of the selected font.
  return metrics.tmHeight;
}

// Text on a bitmap: its pixels go into a DIB section, GDI draws the text
// there, and the pixels come back.
void DrawTextOnBitmap(TBitmap& bitmap, int x, int y, const String& text, const TCanvasFont& font,
                      const TColor* background) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height makes row 0 the top, so the DIB pixels index as py*w+px, with no padding for
  // 32-bit rows.
  info.bmiHeader.biHeight = -h;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Nothing has been changed on the bitmap yet when this throws.
  if (!section) throw Exception("Cannot create a bitmap for text");
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px)
      pixels[static_cast<size_t>(py) * w + px] = DibPixel(bitmap.Row(py) + px * 3);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, section);
  HGDIOBJ oldFont = SelectObject(dc, FontHandle(font));
  SelectTextColours(dc, font, background);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
  // Flushes pending GDI drawing before the DIB's memory is read directly.
  GdiFlush();
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      std::uint32_t p = pixels[static_cast<size_t>(py) * w + px];
      // 0x00RRGGBB in the DIB, 0x00BBGGRR in the bitmap.
      bitmap.Pixel(px, py, ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
    }
  // The font and bitmap are selected out before the DC and section are freed.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  DeleteObject(section);
}

// ---- OffscreenPaint

OffscreenPaint::OffscreenPaint(HDC target, const RECT& area) : FTarget(target), FArea(area) {
  // At least 1x1, so an empty area still gives a valid bitmap.
  const int w = std::max<int>(1, area.right - area.left), h = std::max<int>(1, area.bottom - area.top);
  FDc = CreateCompatibleDC(target);
  FBitmap = CreateCompatibleBitmap(target, w, h);
  if (!FDc || !FBitmap) {
    if (FBitmap) DeleteObject(FBitmap);
    if (FDc) DeleteDC(FDc);
    throw Exception("Cannot create an off-screen picture");
  }
  FOld = SelectObject(FDc, FBitmap);
  // Shifting the viewport lets callers draw in the target's coordinates. For example, an area
  // whose left is 50 and top is 20 puts the logical point (50,20) at the bitmap's (0,0).
  SetViewportOrgEx(FDc, -area.left, -area.top, nullptr);
}

OffscreenPaint::~OffscreenPaint() {
  SelectObject(FDc, FOld);
  DeleteObject(FBitmap);
  DeleteDC(FDc);
}

std::unique_ptr<TCanvas::Target> OffscreenPaint::Target() {
  // A clip from (0,0) to the area's right and bottom in logical coordinates covers the whole area,
  // which starts inside it.
  return DcTarget(FDc, 0, 0, FArea.right, FArea.bottom);
}

void OffscreenPaint::Present() {
  // The source is given in the same logical coordinates, which the viewport maps back to the
  // bitmap's origin.
  BitBlt(FTarget, FArea.left, FArea.top, FArea.right - FArea.left, FArea.bottom - FArea.top, FDc,
         FArea.left, FArea.top, SRCCOPY);
}

}  // namespace qv::ui
