// Drawing as the controls use it: colours (the classic system colours by
// name), 24-bit bitmaps, image lists and the canvas that draws on either a
// bitmap or a control being painted.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/Types.h"

namespace qv {

// System colours carry their index in the low byte and 0xFF in the high
// byte, as the form library stores them; ColorToRGB resolves them.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clOlive = 0x008080;

// The plain 0x00BBGGRR value of a colour; system colours from the one
// table of the classic scheme's defaults.
TColor ColorToRGB(TColor color);
constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

enum class TFontStyle { fsBold = 1, fsUnderline = 2 };

struct TCanvasFont {
  String Name = "MS Sans Serif";
  int Height = 13;  // character height in pixels
  TColor Color = clWindowText;
  bool Bold = false;
  bool Underline = false;
};

class TBitmap;
class TImageList;

// A canvas draws on a bitmap or, inside a control's paint, on the control
// (coordinates are the control's client coordinates). A canvas with
// neither only measures; drawing on it raises an error.
class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TColor BrushColor = clWhite;
  TColor PenColor = clBlack;
  TCanvasFont Font;

  // Pixels the text takes with the canvas's font, on one line.
  virtual int TextWidth(const String& text);
  virtual int TextHeight(const String& text);

  // Fills with the brush colour (Right and Bottom excluded).
  void FillRect(const TRect& rect);
  // A one-pixel frame in the brush colour.
  void FrameRect(const TRect& rect);
  // A one-pixel outline in the pen colour, filled with the brush colour.
  void Rectangle(const TRect& rect);
  // Text with its top-left at x, y, over a background in the brush colour.
  // Text on a bitmap needs a display (it is drawn by the toolkit).
  void TextOut(int x, int y, const String& text);
  // Text in the font colour only, nothing behind it.
  void TextOutTransparent(int x, int y, const String& text);
  // The bitmap's pixels, unchanged, with its top-left at x, y.
  void Draw(int x, int y, const TBitmap& bitmap);
  // Only the pixels whose opaque flag is set (one per pixel, rows top-down).
  void DrawMasked(int x, int y, const TBitmap& bitmap, const std::vector<bool>& opaque);
  // The focus rectangle: every other pixel of the frame inverted.
  void DrawFocusRect(const TRect& rect);
  // The embossed look of a disabled picture (DrawState with DSS_DISABLED):
  // the picture's ink (every pixel that is not white) drawn in the 3-D
  // highlight colour one pixel down and right, then in the shadow colour.
  void DrawDisabled(int x, int y, const TBitmap& bitmap);
  // The raised push-button frame (DrawFrameControl, DFCS_BUTTONPUSH): face
  // filled, two-pixel 3-D edge; rect shrinks to the inside of the edge.
  // A pushed frame is sunken.
  void DrawButtonFrame(TRect& rect, bool pushed);
  // One pixel (bitmaps and controls alike); for tests and small marks.
  void SetPixel(int x, int y, TColor color);

  // The platform's side; not for the program.
  struct Target;
  void SetTarget(std::unique_ptr<Target> target);

 private:
  std::unique_ptr<Target> FTarget;
};

// A 24-bit bitmap, new pixels white.
class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  // New size; the pixels that remain keep their colour, new ones are white.
  void SetSize(int width, int height);
  TColor Pixel(int x, int y) const;  // clNone outside
  void Pixel(int x, int y, TColor color);
  // The colour that stands for transparent: the bottom-left pixel.
  TColor TransparentColor() const;
  TCanvas& Canvas();
  const std::uint8_t* Row(int y) const {
    return FPixels.data() + static_cast<size_t>(y) * FWidth * 3;
  }

 private:
  void BindCanvas();
  int FWidth = 0, FHeight = 0;
  std::vector<std::uint8_t> FPixels;  // R G B, rows top-down
  std::unique_ptr<TCanvas> FCanvas;
};

enum class TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

// Pictures of one size with a transparency mask each.
class TImageList {
 public:
  TImageList(int width = 16, int height = 16);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  TDrawingStyle DrawingStyle = TDrawingStyle::dsNormal;
  // Drawn behind the image in dsNormal; clNone = transparent.
  TColor BkColor = clNone;

  // Adds an image; the pixels of maskColor are transparent. A bitmap of a
  // different size raises an error. Returns the new index.
  int AddMasked(const TBitmap& image, TColor maskColor);
  // Adds an image with an alpha plane (0 = transparent) of its size.
  int AddWithMask(const TBitmap& image, const std::vector<bool>& opaque);
  // Replaces an image's pixels and mask (for slot reuse).
  void ReplaceMasked(int index, const TBitmap& image, TColor maskColor);
  // Draws image index at x, y; an index outside the list draws nothing.
  // Disabled images are drawn embossed in the 3-D colours.
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
  // Copies of an image (pixels; opacity per pixel).
  TBitmap Image(int index) const;
  bool Opaque(int index, int x, int y) const;

 private:
  struct Picture {
    TBitmap Pixels;
    std::vector<bool> Opaque;
  };
  int FWidth, FHeight;
  std::vector<Picture> FImages;
};

}  // namespace qv
