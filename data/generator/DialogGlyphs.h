// The configuration dialog's eight 16 x 16 glyphs, drawn pixel by pixel
// from the maps in DialogGlyphs.cpp, with a transparency mask each.
#pragma once
#include <string>

#include "Encoders.h"
#include "RgbImage.h"

namespace qvgen {

constexpr int kDialogGlyphCount = 8;
constexpr int kDialogGlyphSide = 16;

// Glyph index 0..7; alpha gets 0 (transparent) or 255 per pixel.
RgbImage RenderDialogGlyph(int index, AlphaPlane& alpha);
// C++ source that holds all eight: kDialogGlyphPixels[8][16*16*4], R G B A.
std::string DialogGlyphsSource();
// All eight side by side on magenta (for looking at them).
RgbImage DialogGlyphStrip();

}  // namespace qvgen
