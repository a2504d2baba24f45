// The picture bitmap: pixel storage, fill, canvas resize and rectangle copy.
#include "platform/picture/IEBitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include "platform/picture/PictureSource.h"

namespace qv {
namespace {

// Row size is 3 bytes per pixel for 24-bit, and one bit per pixel rounded up to whole bytes for
// 1-bit (width 10 gives 2 bytes). It is 0 for ienull.
std::size_t RowBytesOf(int width, TIEPixelFormat format) {
  switch (format) {
    case TIEPixelFormat::ie24RGB:
      return static_cast<std::size_t>(width) * 3;
    case TIEPixelFormat::ie1g:
      return (static_cast<std::size_t>(width) + 7) / 8;
    default:
      return 0;
  }
}

// 1-bit rows are stored whole bytes per row; a 24-bit-per-pixel check on
// their size is generous and keeps one rule for both formats.
int BytesPerPixelFor(TIEPixelFormat format) { return format == TIEPixelFormat::ie24RGB ? 3 : 1; }

// Brightness uses weights of 299, 587 and 114 per thousand against mid-grey 128, with red in the
// low byte. Pure green 0x00FF00 gives 255×587 = 149685 ≥ 128000, so it counts as white.
bool IsWhite(TColor color) {
  int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

// Rows of a bitmap that holds pixels, as 24-bit RGB (1-bit expands to black
// and white).
class TBitmapRows : public TPictureSource {
 public:
  // Keeps a reference, so the Impl must outlive this source and keep its pixels. FRow moves down
  // one row per row read.
  explicit TBitmapRows(const TIEBitmap::Impl& bitmap) : FBitmap(bitmap) {
    FWidth = bitmap.width;
    FHeight = bitmap.height;
  }
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    for (int i = 0; i < count; ++i, ++FRow, dest += stride) {
      // Rows are handed out once each, top to bottom.
      if (FRow >= FHeight) throw EIEError("Read past the end of the picture");
      const std::uint8_t* src = FBitmap.pixels.get() + FBitmap.rowBytes * FRow;
      if (FBitmap.format == TIEPixelFormat::ie24RGB) {
        std::memcpy(dest, src, FBitmap.rowBytes);
      } else {
        for (int x = 0; x < FWidth; ++x) {
          // The most significant bit comes first: pixel 9 is bit 6 of byte 1.
          std::uint8_t v = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
          dest[x * 3] = dest[x * 3 + 1] = dest[x * 3 + 2] = v;
        }
      }
    }
  }
  bool InMemory() const override { return true; }

 private:
  const TIEBitmap::Impl& FBitmap;
  int FRow = 0;
};

// A pending picture's rows: decoding errors name the file.
class TNamedRows : public TPassingSource {
 public:
  TNamedRows(std::unique_ptr<TPictureSource> inner, const String& name)
      : TPassingSource(std::move(inner)), FName(name) {}
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    try {
      FInner->ReadRows(dest, stride, count);
    } catch (const EIEError& e) {
      throw EIEError(PictureErrorText(FName, e));
    }
  }
  std::unique_ptr<std::uint8_t[]> TakeBuffer() override { return FInner->TakeBuffer(); }
  bool InMemory() const override { return FInner->InMemory(); }

 private:
  String FName;
};

}  // namespace

String PictureErrorText(const String& fileName, const EIEError& error) {
  return "Cannot read the picture \"" + fileName + "\": " + error.Message();
}

// A bitmap that holds pixels gets the error unchanged; a pending one gets the file name and the
// step that failed.
EIEError TIEBitmap::Impl::NamedError(const String& step, const EIEError& error) const {
  if (!IsPending()) return error;
  return EIEError(PictureErrorText(pendingName, EIEError(step + ", " + error.Message())));
}

// A process-wide counter gives every content change an id no bitmap has had; CopyRectTo compares
// these ids to skip repeated copies.
std::uint64_t TIEBitmap::Impl::NewContentId() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// Bitmaps with a window into this one copy their pixels out before it goes; then this one leaves
// its own window source.
TIEBitmap::Impl::~Impl() {
  BeforeChange();
  DropWindow();
}

// Turns a noted window into real pixels copied from windowSource, which must still hold them, and
// then forgets it.
void TIEBitmap::Impl::ResolveWindow() {
  if (!windowSource) return;
  const Impl& s = *windowSource;
  // A window across the join of a wrapping picture is two pieces per row.
  const std::size_t first = std::min<std::size_t>(rowBytes, static_cast<std::size_t>(s.width - windowX) * 3);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = s.pixels.get() + s.rowBytes * (windowY + y);
    std::memcpy(pixels.get() + rowBytes * y, from + static_cast<std::size_t>(windowX) * 3, first);
    std::memcpy(pixels.get() + rowBytes * y + first, from, rowBytes - first);
  }
  DropWindow();
}

void TIEBitmap::Impl::DropWindow() {
  if (!windowSource) return;
  auto& readers = windowSource->windowReaders;
  // After removal, the source no longer resolves this bitmap when it changes.
  readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
  windowSource = nullptr;
}

void TIEBitmap::Impl::BeforeChange() {
  // The list is moved out before the loop because each ResolveWindow reaches DropWindow, which
  // erases from this very list. The new id then marks the old content as gone.
  const std::vector<Impl*> readers = std::move(windowReaders);
  windowReaders.clear();
  for (Impl* reader : readers) reader->ResolveWindow();
  contentId = NewContentId();
}

// Every replacement resolves readers, leaves its own window and drops any pending decoder. A
// non-positive side or ienull leaves the bitmap empty.
void TIEBitmap::Impl::Replace(int w, int h, TIEPixelFormat f, std::unique_ptr<std::uint8_t[]> px) {
  BeforeChange();
  DropWindow();
  pendingReopen = nullptr;
  pendingSource.reset();
  if (w <= 0 || h <= 0 || f == TIEPixelFormat::ienull) {
    width = height = 0;
    format = TIEPixelFormat::ienull;
    rowBytes = 0;
    pixels.reset();
    return;
  }
  width = w;
  height = h;
  format = f;
  rowBytes = RowBytesOf(w, f);
  pixels = std::move(px);
}

void TIEBitmap::Impl::SetPending(TPictureBytes bytes, TPictureOpener opener,
                                 std::unique_ptr<TPictureSource> src, String name) {
  // The bytes are moved into the closure, so each reopen decodes the same file in memory again.
  SetPending([bytes = std::move(bytes), opener] { return opener(bytes); }, std::move(src),
             std::move(name));
}

void TIEBitmap::Impl::SetPending(std::function<std::unique_ptr<TPictureSource>()> reopen,
                                 std::unique_ptr<TPictureSource> src, String name) {
  int w = src->Width(), h = src->Height();
  // Replace comes first because it clears the pending fields set below; the size comes from the
  // decoder and the pixels stay null.
  Replace(w, h, TIEPixelFormat::ie24RGB, nullptr);
  pendingReopen = std::move(reopen);
  pendingSource = std::move(src);
  pendingName = std::move(name);
}

// Returns rows of the held pixels, or else the pending decoder. The first call takes the decoder
// opened at load, and later calls get a fresh one from pendingReopen.
std::unique_ptr<TPictureSource> TIEBitmap::Impl::OpenRows() {
  ResolveWindow();
  if (!IsPending()) return std::make_unique<TBitmapRows>(*this);
  std::unique_ptr<TPictureSource> rows = std::move(pendingSource);
  try {
    if (!rows) rows = pendingReopen();
  } catch (const EIEError& e) {
    throw EIEError(PictureErrorText(pendingName, e));
  }
  return std::make_unique<TNamedRows>(std::move(rows), pendingName);
}

void TIEBitmap::Impl::Materialize() {
  ResolveWindow();
  if (!IsPending()) return;
  std::unique_ptr<TPictureSource> source = OpenRows();
  // A decoder that already holds the whole picture hands over its buffer; otherwise all rows are
  // read into a new 24-bit buffer.
  std::unique_ptr<std::uint8_t[]> buffer = source->TakeBuffer();
  if (!buffer) {
    buffer = AllocatePicture(width, height, 3);
    source->ReadRows(buffer.get(), static_cast<std::size_t>(width) * 3, height);
  }
  // Replace clears the pending state, so the bitmap now owns plain pixels.
  Replace(width, height, TIEPixelFormat::ie24RGB, std::move(buffer));
}

TIEBitmap::TIEBitmap() : FImpl(std::make_unique<Impl>()) {}
TIEBitmap::~TIEBitmap() = default;

int TIEBitmap::Width() const { return FImpl->width; }
int TIEBitmap::Height() const { return FImpl->height; }
TIEPixelFormat TIEBitmap::PixelFormat() const { return FImpl->format; }
std::size_t TIEBitmap::RowBytes() const { return FImpl->rowBytes; }

void TIEBitmap::Allocate(int width, int height, TIEPixelFormat format) {
  if (width <= 0 || height <= 0 || format == TIEPixelFormat::ienull) {
    // A negative side reaches CheckedPictureBytes only so that it raises its size error.
    if (width < 0 || height < 0) CheckedPictureBytes(width, height, 1);  // throws
    FImpl->Replace(0, 0, TIEPixelFormat::ienull, nullptr);
    return;
  }
  // The size check and allocation come before Replace, so a refused size leaves the old pixels in
  // place.
  auto pixels =
      AllocatePictureRows(width, height, BytesPerPixelFor(format), RowBytesOf(width, format));
  FImpl->Replace(width, height, format, std::move(pixels));
}

void TIEBitmap::FreeImage() { FImpl->Replace(0, 0, TIEPixelFormat::ienull, nullptr); }

void TIEBitmap::Fill(TColor color) {
  // Every pixel is overwritten: a noted window is not worth copying first.
  FImpl->DropWindow();
  FImpl->Materialize();
  // This runs after Materialize so that readers of this bitmap copy the content about to be
  // overwritten.
  FImpl->BeforeChange();
  Impl& d = *FImpl;
  if (!d.pixels) return;
  if (d.format == TIEPixelFormat::ie1g) {
    // A 1-bit fill sets every bit for white or clears every bit for black, padding bits included.
    std::memset(d.pixels.get(), IsWhite(color) ? 0xFF : 0x00, d.rowBytes * d.height);
    return;
  }
  std::uint8_t rgb[3] = {static_cast<std::uint8_t>(color & 0xFF),
                         static_cast<std::uint8_t>((color >> 8) & 0xFF),
                         static_cast<std::uint8_t>((color >> 16) & 0xFF)};
  std::uint8_t* row0 = d.pixels.get();
  for (int x = 0; x < d.width; ++x) std::memcpy(row0 + x * 3, rgb, 3);
  // Row 0 is built pixel by pixel and then copied whole into each later row.
  for (int y = 1; y < d.height; ++y) std::memcpy(row0 + d.rowBytes * y, row0, d.rowBytes);
}

void TIEBitmap::Assign(const TIEBitmap& source) {
  if (&source == this) return;
  // The source is decoded first; dest gets a separate copy of its buffer, not a window.
  source.FImpl->Materialize();
  const Impl& s = *source.FImpl;
  if (!s.pixels) {
    FreeImage();
    return;
  }
  auto pixels = AllocatePictureRows(s.width, s.height, BytesPerPixelFor(s.format), s.rowBytes);
  std::memcpy(pixels.get(), s.pixels.get(), s.rowBytes * s.height);
  FImpl->Replace(s.width, s.height, s.format, std::move(pixels));
}

std::uint8_t* TIEBitmap::ScanLine(int row) {
  // The const overload decodes a pending picture and checks the row index.
  const std::uint8_t* line = std::as_const(*this).ScanLine(row);
  // The caller may write through the row.
  FImpl->BeforeChange();
  return const_cast<std::uint8_t*>(line);
}

const std::uint8_t* TIEBitmap::ScanLine(int row) const {
  FImpl->Materialize();
  if (row < 0 || row >= FImpl->height) throw EIEError("Scan line index out of range");
  return FImpl->pixels.get() + FImpl->rowBytes * row;
}

namespace {

int AlignedOffset(int outer, int inner, int align /*0 start, 1 centre, 2 end*/) {
  // Offset of the old picture in the new canvas (negative when it shrinks):
  // centring puts (new - old) div 2 before it, so a shrink cuts
  // (old - new) div 2 from the start and the rest from the end.
  std::int64_t diff = static_cast<std::int64_t>(outer) - inner;
  if (align == 0) return 0;
  if (align == 2) return static_cast<int>(diff);
  // For example, outer 10 and inner 15 centred give diff -5 and offset -2, so 2 columns are cut at
  // the start and 3 at the end.
  return static_cast<int>(diff >= 0 ? diff / 2 : -((-diff) / 2));
}

}  // namespace

void TIEBitmap::Resize(int newWidth, int newHeight, TColor fill, int /*alpha*/, TIEHAlign hAlign,
                       TIEVAlign vAlign) {
  Impl& d = *FImpl;
  if (newWidth < 0 || newHeight < 0) CheckedPictureBytes(newWidth, newHeight, 3);  // throws
  if (d.format == TIEPixelFormat::ienull) {
    // Nothing to place: the canvas is all fill colour.
    if (newWidth > 0 && newHeight > 0) {
      Allocate(newWidth, newHeight, TIEPixelFormat::ie24RGB);
      Fill(fill);
    }
    return;
  }
  if (newWidth == 0 || newHeight == 0) {
    FreeImage();
    return;
  }
  const int oldW = d.width, oldH = d.height;
  const int dx = AlignedOffset(newWidth, oldW, static_cast<int>(hAlign));
  const int dy = AlignedOffset(newHeight, oldH, static_cast<int>(vAlign));

  TIEBitmap canvas;
  // A pending picture decodes as 24-bit, so only a 1-bit bitmap that holds its pixels stays 1-bit.
  const TIEPixelFormat format = d.format == TIEPixelFormat::ie1g && !d.IsPending()
                                    ? TIEPixelFormat::ie1g
                                    : TIEPixelFormat::ie24RGB;
  try {
    canvas.Allocate(newWidth, newHeight, format);
  } catch (const EIEError& e) {
    // A canvas that cannot be had is reported with the file name while the picture is still
    // pending.
    throw d.NamedError("unstretched in a canvas " + std::to_string(newHeight) + " pixels high", e);
  }
  canvas.Fill(fill);
  if (format == TIEPixelFormat::ie1g) {
    CopyRectTo(canvas, std::max(0, -dx), std::max(0, -dy), std::max(0, dx), std::max(0, dy), oldW,
               oldH);
  } else {
    // Stream the rows: a pending picture is decoded straight into the canvas.
    std::unique_ptr<TPictureSource> rows = d.OpenRows();
    auto scratch = AllocatePicture(oldW, 1, 3);
    // Old columns colFrom up to colTo land inside the canvas; with oldW 15, newWidth 10 and dx -2,
    // that is columns 2 to 11.
    const int colFrom = std::max(0, -dx), colTo = std::min(oldW, newWidth - dx);
    // A picture taller than the canvas loses rows above and below: a
    // decoder that can leave them undecoded is asked to.
    int rowCount = oldH, shift = dy;
    // Rows in memory cost nothing to skip, so only a decoder that streams them is asked to crop.
    if (dy < 0 && !rows->InMemory()) {
      // kept is the number of rows from -dy to the canvas bottom; with oldH 20, newHeight 10 and
      // dy -5, that is rows 5 to 14, so 10.
      const int kept = std::min(newHeight, oldH + dy);
      // The crop counts only if the decoder then reports exactly kept rows; those rows start at
      // canvas row 0.
      if (kept > 0 && rows->Crop(-dy, kept) && rows->Height() == kept) {
        rowCount = kept;
        shift = 0;
      }
    }
    for (int y = 0; y < rowCount; ++y) {
      const int target = y + shift;
      // A full-width row inside the canvas decodes straight into its canvas row at column dx.
      if (target >= 0 && target < newHeight && colFrom == 0 && colTo == oldW) {
        rows->ReadRows(canvas.ScanLine(target) + static_cast<std::size_t>(dx) * 3, 0, 1);
        continue;
      }
      // Every other row must still be read to keep the stream in order. It goes to scratch, and
      // only its visible columns are copied.
      rows->ReadRows(scratch.get(), 0, 1);
      if (target < 0 || target >= newHeight || colTo <= colFrom) continue;
      std::memcpy(canvas.ScanLine(target) + (colFrom + dx) * 3, scratch.get() + colFrom * 3,
                  static_cast<std::size_t>(colTo - colFrom) * 3);
    }
  }
  // The canvas buffer moves into this bitmap, and Replace resolves readers and clears any pending
  // decoder.
  d.Replace(newWidth, newHeight, format, std::move(canvas.FImpl->pixels));
}

void TIEBitmap::CopyRectTo(TIEBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width,
                           int height) const {
  const Impl& s = *FImpl;
  Impl& t = *dest.FImpl;
  const bool sameFormat = s.format == t.format && s.format != TIEPixelFormat::ienull;
  const bool bitsToRgb = s.format == TIEPixelFormat::ie1g && t.format == TIEPixelFormat::ie24RGB;
  // Other format pairs leave dest untouched.
  if (!sameFormat && !bitsToRgb) return;
  if (s.width <= 0 || s.height <= 0 || t.width <= 0 || t.height <= 0) return;
  // 64-bit arithmetic: the caller's numbers may be anything.
  std::int64_t sx = srcX, sy = srcY, tx = dstX, ty = dstY, w = width, h = height;
  // A negative destination moves to 0 and shifts the source by the same amount. dstX -3, srcX 5
  // and width 10 become dstX 0, srcX 8 and width 7.
  if (tx < 0) {
    sx -= tx;
    w += tx;
    tx = 0;
  }
  if (ty < 0) {
    sy -= ty;
    h += ty;
    ty = 0;
  }
  tx = std::min<std::int64_t>(tx, t.width - 1);
  ty = std::min<std::int64_t>(ty, t.height - 1);
  // Clamping comes after the shift, so a source start past the edge is pulled back to the last
  // column or row rather than refused.
  sx = std::clamp<std::int64_t>(sx, 0, s.width - 1);
  sy = std::clamp<std::int64_t>(sy, 0, s.height - 1);
  w = std::min({w, s.width - sx, t.width - tx});
  h = std::min({h, s.height - sy, t.height - ty});
  if (w <= 0 || h <= 0) return;

  const_cast<Impl&>(s).Materialize();
  // A deferring dest covered whole from its origin only records a window into the source. The
  // pixels are copied when the source changes or dest's pixels are read.
  if (t.defersCopies && &s != &t && s.format == TIEPixelFormat::ie24RGB &&
      t.format == TIEPixelFormat::ie24RGB && t.pixels && !t.IsPending() && tx == 0 && ty == 0 &&
      w == t.width && h == t.height) {
    t.BeforeChange();
    t.DropWindow();
    t.windowSource = &s;
    t.windowX = static_cast<int>(sx);
    t.windowY = static_cast<int>(sy);
    s.windowReaders.push_back(&t);
    return;
  }
  const Impl::TCopyRecord copy{s.contentId, t.contentId, sx, sy, tx, ty, w, h};
  // A copy that matches the record of the previous one, content ids included, is skipped.
  if (copy == t.lastCopy && !t.IsPending()) return;
  // Dest is decoded before it is written, and BeforeChange resolves bitmaps with a window into it.
  t.Materialize();
  t.BeforeChange();
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* from = s.pixels.get() + s.rowBytes * (sy + y);
    std::uint8_t* to = t.pixels.get() + t.rowBytes * (ty + y);
    if (s.format == TIEPixelFormat::ie24RGB) {
      std::memcpy(to + tx * 3, from + sx * 3, static_cast<std::size_t>(w) * 3);
    } else if (t.format == TIEPixelFormat::ie24RGB) {
      for (std::int64_t x = 0; x < w; ++x) {
        std::int64_t bit = sx + x;
        std::uint8_t v = (from[bit >> 3] >> (7 - (bit & 7))) & 1 ? 255 : 0;
        std::memset(to + (tx + x) * 3, v, 3);
      }
    } else {
      for (std::int64_t x = 0; x < w; ++x) {
        std::int64_t sbit = sx + x, tbit = tx + x;
        // Bits are set or cleared one at a time, so neighbouring dest pixels in the same byte keep
        // their values.
        std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (tbit & 7));
        if ((from[sbit >> 3] >> (7 - (sbit & 7))) & 1)
          to[tbit >> 3] |= mask;
        else
          to[tbit >> 3] &= static_cast<std::uint8_t>(~mask);
      }
    }
  }
  t.lastCopy = copy;
  t.lastCopy.resultId = t.contentId;
}

void TIEBitmap::CopyWrappedTo(TIEBitmap& dest, int srcX, int srcY) const {
  const Impl& s = *FImpl;
  Impl& t = *dest.FImpl;
  if (s.width <= 0 || t.width <= 0 || t.height <= 0) return;
  // This is a true modulo for negative srcX: width 10 and srcX -3 give x 7.
  const int x = static_cast<int>(((std::int64_t{srcX} % s.width) + s.width) % s.width);
  const int first = s.width - x;  // columns before the join
  // With no join inside the window, or a source no wider than dest, one clipped copy is enough.
  if (first >= t.width || s.width <= t.width) {
    CopyRectTo(dest, first >= t.width ? x : srcX, srcY, 0, 0, t.width, t.height);
    return;
  }
  if (s.format != TIEPixelFormat::ie24RGB || t.format != TIEPixelFormat::ie24RGB) return;
  const_cast<Impl&>(s).Materialize();
  // A window is noted only when every dest row lies inside the source; ResolveWindow later copies
  // both pieces.
  if (t.defersCopies && &s != &t && t.pixels && !t.IsPending() && srcY >= 0 &&
      std::int64_t{srcY} + t.height <= s.height) {
    // Noted like a whole-bitmap copy: the view presents the two pieces.
    t.BeforeChange();
    t.DropWindow();
    t.windowSource = &s;
    t.windowX = x;
    t.windowY = srcY;
    s.windowReaders.push_back(&t);
    return;
  }
  // Otherwise there are two copies: first from x to the right edge into dest column 0, then from
  // column 0 into the rest. A source 10 wide, dest 5 and x 7 give 3 columns and then 2.
  CopyRectTo(dest, x, srcY, 0, 0, first, t.height);
  CopyRectTo(dest, 0, srcY, first, 0, t.width - first, t.height);
}

}  // namespace qv
