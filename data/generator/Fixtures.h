// The test fixtures: one small file for every format and sub-format the
// engine reads, each with the pixels the loader must produce and how far a
// lossy codec may stray from them.
#pragma once
#include <string>
#include <vector>

#include "Encoders.h"

namespace qvgen {

struct Fixture {
  std::string fileName;  // its extension picks the decoder
  Bytes bytes;
  RgbImage expected;     // 24-bit, alpha composed over black
  int maxError = 0;      // largest difference allowed in any channel
  double meanError = 0;  // mean difference allowed (lossy codecs); 0 = same as exact
};

std::vector<Fixture> FormatFixtures();

// The same picture in every format (gradient, 61 x 37), lossless formats
// exact and lossy ones within their codec's loss.
std::vector<Fixture> SamePictureEverywhere();

// Composes a picture over black with an alpha plane: c * a / 255, rounded.
RgbImage OverBlack(const RgbImage& image, const AlphaPlane& alpha);

// A deterministic alpha plane: a ramp across with transparent and opaque
// stripes, so both ends and the middle values are covered.
AlphaPlane RampAlpha(int width, int height);

}  // namespace qvgen
