// Engine internals: a picture that delivers its rows one after another, top
// down, as 24-bit RGB. Decoders are sources, and so is a bitmap's own pixel
// buffer, so resampling and canvas resizing read every picture the same way
// and can consume a file's rows while they are being decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/picture/IEBitmap.h"

namespace qv {

using TPictureBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class TPictureSource {
 public:
  virtual ~TPictureSource() = default;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Delivers the next `count` rows, `stride` bytes apart. Throws EIEError
  // when the data turns out to be damaged.
  virtual void ReadRows(std::uint8_t* dest, std::size_t stride, int count) = 0;
  // A source that holds all its rows in one buffer of Width() * 3 bytes per
  // row may hand it over instead of copying; null otherwise.
  virtual std::unique_ptr<std::uint8_t[]> TakeBuffer() { return nullptr; }
  // True where the rows are already in memory, so that reading them costs
  // next to nothing; false for a decoder.
  virtual bool InMemory() const { return false; }
  // Asked before the first row is read, by a step that will shrink the
  // picture anyway: a source whose format can deliver a smaller picture for
  // much less work than the whole one (JPEG's scaled transform) switches to
  // the smallest such size that is still at least minWidth x minHeight, and
  // returns true with Width() and Height() changed. Others return false.
  virtual bool Reduce(int /*minWidth*/, int /*minHeight*/) { return false; }
  // Asked before the first row is read, by a step that uses only `count`
  // rows from row `top` on (a canvas lower than the picture keeps its
  // middle): a source that can leave the other rows undecoded for much less
  // than decoding them (JPEG 2000's area, WebP's crop) returns true with
  // Height() changed to count, and then delivers just those rows. Others
  // return false.
  virtual bool Crop(int /*top*/, int /*count*/) { return false; }

 protected:
  int FWidth = 0;
  int FHeight = 0;
};

// A source that hands on another's rows as they come (changing them or not):
// its size is the inner source's, reductions included.
class TPassingSource : public TPictureSource {
 public:
  explicit TPassingSource(std::unique_ptr<TPictureSource> inner);
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override;
  bool Reduce(int minWidth, int minHeight) override;
  bool Crop(int top, int count) override;

 protected:
  std::unique_ptr<TPictureSource> FInner;
};

// Opens a decoder on a file's bytes: reads and checks the header (sizes are
// checked against the bitmap limits), decodes rows later. Throws EIEError.
using TPictureOpener = std::unique_ptr<TPictureSource> (*)(const TPictureBytes& bytes);

// A source over a fully decoded buffer of width * 3 bytes per row.
class TBufferSource : public TPictureSource {
 public:
  TBufferSource(int width, int height, std::unique_ptr<std::uint8_t[]> pixels);
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override;
  std::unique_ptr<std::uint8_t[]> TakeBuffer() override;
  bool InMemory() const override { return true; }

 private:
  std::unique_ptr<std::uint8_t[]> FPixels;
  int FNextRow = 0;
};

// Decoders that can use a second thread do so from this many pixels on;
// below it, starting and ending the thread costs more than it saves.
constexpr std::uint64_t kThreadedDecodePixels = 1 << 20;

// Checked buffer sizes. Every picture buffer the engine makes goes through
// here: each side at most kMaxPictureSide pixels and the whole buffer within
// the byte limit (256 MB, or a quarter of the machine's memory where that is
// less, unless set). Refusals name the size and the limit in pixels.
constexpr int kMaxPictureSide = 1 << 20;
std::size_t PictureByteLimit();
void SetPictureByteLimit(std::size_t bytes);  // 0 = back to the default
// Throws EIEError when a side is negative or over kMaxPictureSide: the
// check of a decoder that streams its rows and so holds no whole picture.
void CheckPictureSides(std::int64_t width, std::int64_t height);
// Throws EIEError when width x height x bytesPerPixel cannot be had.
std::size_t CheckedPictureBytes(std::int64_t width, std::int64_t height, int bytesPerPixel);
std::unique_ptr<std::uint8_t[]> AllocatePicture(int width, int height, int bytesPerPixel);
// The same check on width x height pixels of bytesPerPixel, for a buffer
// whose rows are rowBytes long (1-bit rows hold eight pixels a byte).
std::unique_ptr<std::uint8_t[]> AllocatePictureRows(int width, int height, int bytesPerPixel,
                                                    std::size_t rowBytes);
// Working memory of the engine (not zeroed); throws EIEError when it cannot
// be had.
std::unique_ptr<std::uint8_t[]> AllocateScratch(std::size_t bytes);
// A file cannot hold more pixels than its compression could pack into its
// bytes: refuses (EIEError) a header whose size would need more than
// `pixelsPerByte` pixels per byte of file, beyond a free first megapixel.
// Keeps a few hostile bytes from claiming gigabytes.
void CheckPlausibleSize(std::int64_t width, std::int64_t height, std::size_t fileBytes,
                        std::int64_t pixelsPerByte);

// "Cannot read the picture "<file>": <what the decoder said>".
String PictureErrorText(const String& fileName, const EIEError& error);

// The bitmap's state: pixels, or a decoder whose rows have not been read yet.
struct TIEBitmap::Impl {
  int width = 0;
  int height = 0;
  TIEPixelFormat format = TIEPixelFormat::ienull;
  std::size_t rowBytes = 0;
  std::unique_ptr<std::uint8_t[]> pixels;
  // Pending picture: its decoder, and how to open a new one on the file's
  // bytes (or on the open file) so that a failed consumer can start again
  // from the top.
  std::function<std::unique_ptr<TPictureSource>()> pendingReopen;
  std::unique_ptr<TPictureSource> pendingSource;
  String pendingName;  // the file's path, for error messages

  // Identifies the current pixels: a new number, unique in the process,
  // whenever they change, so a copy held elsewhere (the X server's) can tell
  // whether it is still current.
  std::uint64_t contentId = NewContentId();
  static std::uint64_t NewContentId();

  // A bitmap that defers copies (the picture view's) takes a rectangle copy
  // that covers it whole by noting where it stands in the source
  // (windowSource, windowX, windowY) instead of copying: the pan's copy per
  // tick costs nothing, and the view presents the window straight from a
  // copy of the source. The pixels are copied when anyone reads or changes
  // either bitmap. The source lists the bitmaps that stand for part of it.
  // A window that reaches past the source's right edge (windowX + width >
  // source width, from CopyWrappedTo) goes on from the source's column 0.
  bool defersCopies = false;
  const Impl* windowSource = nullptr;
  int windowX = 0;
  int windowY = 0;
  mutable std::vector<Impl*> windowReaders;
  // The last rectangle copy made into this bitmap (clipped), and the content
  // it left: the same copy again from an unchanged source into an unchanged
  // bitmap changes nothing and is skipped (a narrow picture that stands
  // still is copied once, not on every tick).
  struct TCopyRecord {
    std::uint64_t sourceId = 0, resultId = 0;
    std::int64_t sx = 0, sy = 0, tx = 0, ty = 0, w = 0, h = 0;
    bool operator==(const TCopyRecord&) const = default;
  } lastCopy;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();

  bool IsPending() const { return static_cast<bool>(pendingReopen); }
  // An error of a step on a pending picture (its prepared copy too large,
  // say), naming the picture's file and the step; other errors as they are.
  EIEError NamedError(const String& step, const EIEError& error) const;
  // Turns a pending picture into pixels (throws EIEError on damage) and a
  // noted window into a copy.
  void Materialize();
  // Copies the noted window into the pixels now and forgets it.
  void ResolveWindow();
  // Forgets the noted window without copying (the pixels are about to be
  // overwritten whole).
  void DropWindow();
  // Before the pixels change: bitmaps that stand for part of them take
  // their copy, and the pixels get a new content id.
  void BeforeChange();
  // A source of the current picture (24-bit rows); consuming it does not
  // change the bitmap. For a pending picture the decoder is handed over (or a
  // new one opened); call Settle() after success.
  std::unique_ptr<TPictureSource> OpenRows();
  void SetPending(TPictureBytes bytes, TPictureOpener opener, std::unique_ptr<TPictureSource> src,
                  String name);
  void SetPending(std::function<std::unique_ptr<TPictureSource>()> reopen,
                  std::unique_ptr<TPictureSource> src, String name);
  void Replace(int w, int h, TIEPixelFormat f, std::unique_ptr<std::uint8_t[]> px);
};

}  // namespace qv
