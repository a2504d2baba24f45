// The picture processor: resamples the attached bitmap.
#pragma once
#include <functional>

#include "platform/core/Classes.h"
#include "platform/picture/IEBitmap.h"

namespace qv {

enum class TResampleFilter {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear,
  rfBilinear,
  rfBicubic,
  rfProjectBW,
  rfProjectWB
};

// Progress: a whole percentage that rises from 0 towards 100, each value at
// most once, on the calling thread.
using TIEProgressEvent = std::function<void(TObject* sender, int per)>;

class TImageEnProc : public TObject {
 public:
  void AttachedIEBitmap(TIEBitmap* bitmap) { FBitmap = bitmap; }
  TIEBitmap* AttachedIEBitmap() const { return FBitmap; }
  TIEProgressEvent OnProgress;

  // Resamples to newWidth x newHeight; a width of -1 keeps the aspect ratio
  // (old width * newHeight div old height, at least 1), likewise a height of
  // -1. An empty bitmap is left alone.
  void Resample(int newWidth, int newHeight, TResampleFilter filter);

 private:
  TIEBitmap* FBitmap = nullptr;
};

}  // namespace qv
