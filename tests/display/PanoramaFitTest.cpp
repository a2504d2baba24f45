// Which photos go round and which rows of a sphere are shown, from their
// GPano fields and the picture's own size.
#include <gtest/gtest.h>

#include <cstring>

#include "display/PanoramaFit.h"

namespace qv {
namespace {

// Builds a GPano record marked present from the given projection and pixel fields, in the order
// the table's rows list them; the cases pass -1 where a field is to read as absent, as with the
// cylindrical row's full height and cropped edges.
TGPanoInfo Fields(const char* projection, int fullWidth, int fullHeight, int croppedWidth,
                  int croppedHeight, int left, int top) {
  // Default-constructed first, so any field not set below keeps the value an empty TGPanoInfo has,
  // the same record the "no fields at all" case passes whole.
  TGPanoInfo info;
  info.Present = true;
  info.ProjectionType = projection;
  info.FullPanoWidthPixels = fullWidth;
  info.FullPanoHeightPixels = fullHeight;
  info.CroppedAreaImageWidthPixels = croppedWidth;
  info.CroppedAreaImageHeightPixels = croppedHeight;
  info.CroppedAreaLeftPixels = left;
  info.CroppedAreaTopPixels = top;
  return info;
}

// Each row pairs a set of fields with the size the decoded picture actually has; rows that share
// fields but differ in size (scaled, turned on its side, cut) show that the fit weighs the
// picture's own size against the fields. A band of 0, 0 means no band.
TEST(PanoramaFit, WhichPhotosGoRoundAndWhichRowsASphereShows) {
  struct {
    const char* name;
    TGPanoInfo info;
    int width, height;
    bool fullCircle;
    // The band is given in rows of the picture as passed in, so the scaled sphere's band shrinks
    // with it: 1000 rows, horizon at row 500, 30 of 180 degrees is about 167 rows either side,
    // hence 333 and 334 in the table.
    int bandTop, bandHeight;
  } const cases[] = {
      {"a phone's full circle, 63 degrees high: every row", Fields("equirectangular", 8000, 4000, 8000, 1400, 0, 1300), 8000, 1400, true, 0, 0},
      {"the same photo scaled to a quarter", Fields("equirectangular", 8000, 4000, 8000, 1400, 0, 1300), 2000, 350, true, 0, 0},
      {"cylindrical, no full height", Fields("cylindrical", 6000, -1, 6000, 900, -1, -1), 6000, 900, true, 0, 0},
      {"a cropped width short of the full width", Fields("equirectangular", 8000, 4000, 7999, 1400, 0, 1300), 7999, 1400, false, 0, 0},
      {"a 270-degree panorama", Fields("equirectangular", 8000, 4000, 6000, 1400, 1000, 1300), 6000, 1400, false, 0, 0},
      {"a cropped width beyond the full width", Fields("equirectangular", 8000, 4000, 9000, 1400, 0, 1300), 9000, 1400, false, 0, 0},
      {"a cropped area below the full height", Fields("equirectangular", 8000, 4000, 8000, 1400, 0, 3000), 8000, 1400, false, 0, 0},
      {"a cropped height over the full height", Fields("equirectangular", 8000, 1000, 8000, 1400, 0, 0), 8000, 1400, false, 0, 0},
      {"a left edge beyond the full width", Fields("equirectangular", 8000, 4000, 8000, 1400, 8000, 1300), 8000, 1400, false, 0, 0},
      {"a projection the show does not know", Fields("rectilinear", 8000, 4000, 8000, 1400, 0, 1300), 8000, 1400, false, 0, 0},
      {"no projection", Fields("", 8000, 4000, 8000, 1400, 0, 1300), 8000, 1400, false, 0, 0},
      {"no cropped height", Fields("equirectangular", 8000, 4000, 8000, -1, 0, 1300), 8000, 1400, false, 0, 0},
      {"turned on its side by its orientation", Fields("equirectangular", 8000, 4000, 8000, 1400, 0, 1300), 1400, 8000, false, 0, 0},
      {"cut after the fields were written", Fields("equirectangular", 8000, 4000, 8000, 1400, 0, 1300), 5000, 1400, false, 0, 0},
      {"no fields at all", TGPanoInfo{}, 8000, 1400, false, 0, 0},
      // A whole sphere 4000 x 2000: 30 degrees either side of the horizon
      // are rows 667 to 1333.
      {"a whole sphere", Fields("equirectangular", 4000, 2000, 4000, 2000, 0, 0), 4000, 2000, true, 667, 666},
      {"a whole sphere scaled to half", Fields("equirectangular", 4000, 2000, 4000, 2000, 0, 0), 2000, 1000, true, 333, 334},
      {"a whole sphere without a top", Fields("equirectangular", 4000, 2000, 4000, 2000, 0, -1), 4000, 2000, true, 667, 666},
      // Without its lowest 300 rows (the tripod): the horizon is still at
      // row 1000 of the sphere, which is row 1000 of the photo.
      {"a sphere without its nadir", Fields("equirectangular", 4000, 2000, 4000, 1700, 0, 0), 4000, 1700, true, 667, 666},
      // Without its highest 300 rows: the same band, 300 rows higher up.
      {"a sphere without its zenith", Fields("equirectangular", 4000, 2000, 4000, 1700, 0, 300), 4000, 1700, true, 367, 666},
      {"full height but not twice as wide: no band", Fields("equirectangular", 5000, 2000, 5000, 2000, 0, 0), 5000, 2000, true, 0, 0},
      {"a cylindrical sphere: no band", Fields("cylindrical", 4000, 2000, 4000, 2000, 0, 0), 4000, 2000, true, 0, 0},
  };
  for (const auto& c : cases) {
    // Every row is checked, and a failure is labelled with that row's name rather than stopping
    // the loop.
    SCOPED_TRACE(c.name);
    const TPanoramaFit fit = PanoramaFitFor(c.info, c.width, c.height);
    EXPECT_EQ(fit.FullCircle, c.fullCircle);
    EXPECT_EQ(fit.BandTop, c.bandTop);
    EXPECT_EQ(fit.BandHeight, c.bandHeight);
  }
}

// The band's rows stay, in order, and nothing else; no band keeps all.
TEST(PanoramaFit, CutToBandKeepsTheBandsRows) {
  // Four fits: a band in the middle, one starting at the top row, one ending at the bottom, and no
  // band at all (height 0).
  for (const TPanoramaFit fit : {TPanoramaFit{true, 3, 4}, TPanoramaFit{true, 0, 2},
                                 TPanoramaFit{true, 8, 2}, TPanoramaFit{true, 0, 0}}) {
    TIEBitmap picture;
    picture.Allocate(5, 10, TIEPixelFormat::ie24RGB);
    // Five pixels of three bytes make a 15-byte row; every byte of row y holds 10 + y, so after
    // the cut each byte tells which source row it came from.
    for (int y = 0; y < 10; ++y) std::memset(picture.ScanLine(y), 10 + y, 15);
    CutToBand(picture, fit);
    // With no band every row stays, and the check below then expects row y to still hold 10 + y,
    // since that fit's BandTop is 0.
    const int rows = fit.BandHeight > 0 ? fit.BandHeight : 10;
    ASSERT_EQ(picture.Width(), 5);
    ASSERT_EQ(picture.Height(), rows);
    for (int y = 0; y < rows; ++y)
      for (int i = 0; i < 15; ++i) ASSERT_EQ(picture.ScanLine(y)[i], 10 + fit.BandTop + y) << y;
  }
}

}  // namespace
}  // namespace qv
