// The picture bitmap of the image engine: width, height, pixel format and
// rows of pixels. 24-bit pixels are stored R, G, B per pixel, rows top-down.
#pragma once
#include <memory>

#include "platform/core/SysUtils.h"

namespace qv {

enum class TIEPixelFormat { ienull, ie1g, ie24RGB };
enum class TIEHAlign { iehLeft, iehCenter, iehRight };
enum class TIEVAlign { ievTop, ievCenter, ievBottom };

// Raised for sizes the engine refuses (overflow, more memory than the
// machine can give) and by the loader for damaged files.
class EIEError : public Exception {
 public:
  using Exception::Exception;
};

class TIEBitmap {
 public:
  TIEBitmap();
  ~TIEBitmap();
  TIEBitmap(const TIEBitmap&) = delete;
  TIEBitmap& operator=(const TIEBitmap&) = delete;

  int Width() const;
  int Height() const;
  TIEPixelFormat PixelFormat() const;
  bool IsEmpty() const { return Width() == 0 || Height() == 0; }
  // Bytes from one row to the next.
  std::size_t RowBytes() const;

  // New pixels of the given size and format (contents undefined); a size of
  // 0 in either direction or ienull frees the pixels. Throws EIEError when the
  // size cannot be had: a negative side, a side over 2^20 pixels, or a
  // buffer larger than the machine's physical memory (checked before any
  // allocation, in 64-bit arithmetic).
  void Allocate(int width, int height, TIEPixelFormat format);
  void FreeImage();
  void Fill(TColor color);
  void Assign(const TIEBitmap& source);

  // Row access. For ie1g a row holds one bit per pixel, most significant bit
  // first, 1 = white.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;

  // Canvas resize without scaling: the picture keeps its pixel size and is
  // placed in a canvas of the new size by the alignments; uncovered pixels
  // take the fill colour. Alpha is accepted for the form library's sake.
  void Resize(int newWidth, int newHeight, TColor fill, int alpha, TIEHAlign hAlign,
              TIEVAlign vAlign);

  // Copies a rectangle into dest with the engine's clipping rules: negative
  // destination moves to 0 and shifts the source; destination limited to its
  // last column and row; source clamped into the picture; width and height
  // cut at both right and both bottom edges; same formats only (and 1-bit
  // into 24-bit as black and white); untouched pixels keep their values.
  void CopyRectTo(TIEBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width,
                  int height) const;

  // Fills dest with the dest-sized window at (srcX, srcY) of a picture whose
  // last column continues into its first (a panorama of the whole circle):
  // srcX is taken modulo the width, and the columns past the right edge come
  // from column 0 on, so a window across the join is copied in two pieces.
  // A picture no wider than dest is copied as CopyRectTo would, from srcX.
  // Same rules as CopyRectTo otherwise.
  void CopyWrappedTo(TIEBitmap& dest, int srcX, int srcY) const;

  // Engine internals (a bitmap may hold its decoder until its pixels are
  // needed); not for the program.
  struct Impl;
  Impl& Internals() { return *FImpl; }
  const Impl& Internals() const { return *FImpl; }

 private:
  std::unique_ptr<Impl> FImpl;
};

}  // namespace qv
