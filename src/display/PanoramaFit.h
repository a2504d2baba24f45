// How the show treats a photo whose XMP says it is a panorama: one that
// covers the whole horizon goes round instead of turning back at its ends,
// and a whole sphere shows only the band around its horizon.
#pragma once
#include <cstdint>

#include "platform/picture/IEBitmap.h"
#include "platform/picture/XmpPanorama.h"

namespace qv {

// Degrees above and below the horizon that a sphere's band shows.
constexpr int kHorizonBandDegrees = 30;

struct TPanoramaFit {
  bool FullCircle = false;  // the right end continues into the left end
  // Rows of the loaded picture to show, [BandTop, BandTop + BandHeight); a
  // height of 0 keeps every row.
  std::int32_t BandTop = 0;
  std::int32_t BandHeight = 0;
};

// The fit of a loaded picture, pictureWidth x pictureHeight as the engine
// gives it (EXIF turns applied), for its GPano fields. A full circle needs
// an equirectangular or cylindrical projection, a cropped width equal to the
// full width, fields that agree with each other, and a picture whose shape is
// the cropped area's (a photo turned on its side by its orientation, or cut
// after the fields were written, is not one). A sphere's band is kept when
// the projection is equirectangular, the full width twice the full height,
// the photo holds at least three quarters of that height, and it reaches
// beyond the band above or below the horizon.
// Anything else gives the default: bounce, every row.
TPanoramaFit PanoramaFitFor(const TGPanoInfo& info, std::int32_t pictureWidth,
                            std::int32_t pictureHeight);

// Keeps only the fit's band of rows of the picture (all of them when the
// fit has no band); the rows stream from the decoder, as a canvas resize's.
void CutToBand(TIEBitmap& picture, const TPanoramaFit& fit);

}  // namespace qv
