#include "display/PanoramaFit.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// The picture may be scaled from the size the fields were written for;
// beyond this difference of aspect the fields describe another picture.
constexpr double kAspectTolerance = 0.02;

bool ShapeMatches(std::int64_t width, std::int64_t height, std::int64_t croppedWidth,
                  std::int64_t croppedHeight) {
  const double picture = static_cast<double>(width) / static_cast<double>(height);
  const double cropped = static_cast<double>(croppedWidth) / static_cast<double>(croppedHeight);
  return std::fabs(picture - cropped) <= kAspectTolerance * cropped;
}

}  // namespace

TPanoramaFit PanoramaFitFor(const TGPanoInfo& info, std::int32_t pictureWidth,
                            std::int32_t pictureHeight) {
  TPanoramaFit fit;
  const bool equirectangular = info.ProjectionType == "equirectangular";
  if (!equirectangular && info.ProjectionType != "cylindrical") return fit;
  const std::int64_t fullWidth = info.FullPanoWidthPixels;
  const std::int64_t fullHeight = info.FullPanoHeightPixels;
  const std::int64_t croppedWidth = info.CroppedAreaImageWidthPixels;
  const std::int64_t croppedHeight = info.CroppedAreaImageHeightPixels;
  const std::int64_t left = info.CroppedAreaLeftPixels;
  const std::int64_t top = info.CroppedAreaTopPixels;
  if (pictureWidth <= 0 || pictureHeight <= 0 || fullWidth <= 0 || croppedWidth != fullWidth ||
      croppedHeight <= 0)
    return fit;
  // Fields that contradict each other: none of them is trusted.
  if (left >= fullWidth) return fit;
  if (fullHeight > 0 && (croppedHeight > fullHeight || std::max<std::int64_t>(top, 0) + croppedHeight > fullHeight))
    return fit;
  if (!ShapeMatches(pictureWidth, pictureHeight, croppedWidth, croppedHeight)) return fit;
  fit.FullCircle = true;

  // A sphere: equirectangular, 360 by 180 degrees in all, of which the
  // photo holds at least three quarters of the height (a sphere may lack
  // its nadir, hidden by the tripod); a strip around the horizon is shown
  // as it is. The band's rows in the full sphere, then in the cropped area
  // (which starts at `top`), then in the picture (which may be scaled).
  const bool sphere = equirectangular && fullHeight > 0 &&
                      std::llabs(fullWidth - 2 * fullHeight) <= 2 &&
                      croppedHeight * 4 >= fullHeight * 3;
  if (!sphere) return fit;
  const std::int64_t areaTop = top >= 0 ? top : (fullHeight - croppedHeight) / 2;
  const double rowsPerDegree = static_cast<double>(fullHeight) / 180.0;
  const double bandFrom = fullHeight / 2.0 - kHorizonBandDegrees * rowsPerDegree - areaTop;
  const double bandTo = fullHeight / 2.0 + kHorizonBandDegrees * rowsPerDegree - areaTop;
  const double from = std::max(0.0, bandFrom), to = std::min<double>(croppedHeight, bandTo);
  if (to <= from || (from <= 0 && to >= croppedHeight)) return fit;
  const double scale = static_cast<double>(pictureHeight) / static_cast<double>(croppedHeight);
  const auto first = static_cast<std::int32_t>(std::lround(from * scale));
  const auto last = static_cast<std::int32_t>(std::lround(to * scale));
  fit.BandTop = std::clamp(first, 0, pictureHeight - 1);
  fit.BandHeight = std::clamp(last - fit.BandTop, 1, pictureHeight - fit.BandTop);
  return fit;
}

void CutToBand(TIEBitmap& picture, const TPanoramaFit& fit) {
  if (fit.BandHeight <= 0 || fit.BandTop + fit.BandHeight > picture.Height()) return;
  // The rows below the band go, then those above it.
  picture.Resize(picture.Width(), fit.BandTop + fit.BandHeight, clBlack, 0, TIEHAlign::iehLeft,
                 TIEVAlign::ievTop);
  picture.Resize(picture.Width(), fit.BandHeight, clBlack, 0, TIEHAlign::iehLeft,
                 TIEVAlign::ievBottom);
}

}  // namespace qv
