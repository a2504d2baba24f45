// Resampling: separable, vertical pass first, fed by the picture's rows as
// they arrive (from the decoder when the bitmap still holds one), so only a
// few source rows are ever held. Each output row is the vertical weighted
// sum of its source rows (kept as floats), then the horizontal one.
#include "platform/picture/ImageEnProc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/picture/PictureSource.h"
#include "platform/picture/ResampleFilters.h"
#include "platform/picture/ResampleRows.h"

namespace qv {
namespace {

// The side that keeps the aspect ratio; beyond the side limit it is refused
// with both sides of the size it would have made.
int AspectSide(std::int64_t oldSide, std::int64_t newOther, std::int64_t oldOther,
               bool isWidth) {
  std::int64_t v = oldSide * newOther / oldOther;
  if (v < 1) v = 1;
  if (v > kMaxPictureSide) isWidth ? CheckPictureSides(v, newOther) : CheckPictureSides(newOther, v);
  return static_cast<int>(v);
}

int CappedDouble(int side) { return side > kMaxPictureSide ? side : side * 2; }

// Whole percentages rising from 0, each once, in order.
class TProgress {
 public:
  TProgress(TObject* sender, const TIEProgressEvent& event) : FSender(sender), FEvent(event) {}
  void Report(std::int64_t done, std::int64_t total) {
    if (!FEvent) return;
    const int per = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    // Rows finish in batches; every percentage passed is still reported, so
    // a handler that acts on multiples of 5 sees each of them.
    while (FLast < per) FEvent(FSender, ++FLast);
  }

 private:
  TObject* FSender;
  const TIEProgressEvent& FEvent;
  int FLast = -1;
};

}  // namespace

void TImageEnProc::Resample(int newWidth, int newHeight, TResampleFilter filter) {
  if (!FBitmap || FBitmap->IsEmpty()) return;
  TIEBitmap::Impl& bitmap = FBitmap->Internals();
  const int oldW = bitmap.width, oldH = bitmap.height;
  if (newWidth < -1 || newHeight < -1) throw EIEError("Invalid size for resampling");
  std::unique_ptr<std::uint8_t[]> output;
  try {
    if (newWidth == -1 && newHeight == -1) {
      newWidth = oldW;
      newHeight = oldH;
    } else if (newWidth == -1) {
      newWidth = AspectSide(oldW, newHeight, oldH, true);
    } else if (newHeight == -1) {
      newHeight = AspectSide(oldH, newWidth, oldW, false);
    }
    if (newWidth == 0 || newHeight == 0) {
      FBitmap->FreeImage();
      return;
    }
    output = AllocatePicture(newWidth, newHeight, 3);
  } catch (const EIEError& e) {
    throw bitmap.NamedError(newHeight > 0
                                ? "resampled to " + std::to_string(newHeight) + " pixels high"
                                : "resampled to " + std::to_string(newWidth) + " pixels wide",
                            e);
  }

  TProgress progress(this, OnProgress);
  progress.Report(0, newHeight);
  {
    std::unique_ptr<TPictureSource> rows = bitmap.OpenRows();
    // A decoder that can hand over a smaller picture cheaply does, as long
    // as the filter still has twice the output's rows and columns to work
    // from: the reduction averages neighbouring pixels, which a shrink by
    // two or more would blend anyway.
    if (newWidth < oldW && newHeight < oldH)
      rows->Reduce(CappedDouble(newWidth), CappedDouble(newHeight));
    ResampleRows(*rows, newWidth, newHeight, KernelFor(filter), output.get(),
                 [&](int done) { progress.Report(done, newHeight); });
  }
  bitmap.Replace(newWidth, newHeight, TIEPixelFormat::ie24RGB, std::move(output));
  progress.Report(newHeight, newHeight);
}

}  // namespace qv
