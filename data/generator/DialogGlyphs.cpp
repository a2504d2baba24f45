/*
 * Draws eight small dialog icons from character maps, where each letter names an RGB ink and "."
 * leaves a pixel transparent. RenderDialogGlyph turns one map into an RGB image plus a separate
 * alpha plane, and both other functions call it once per glyph. DialogGlyphsSource prints the
 * glyphs as a C array of RGBA bytes, and DialogGlyphStrip lays them side by side in one opaque
 * picture for viewing. A new glyph needs a map of kDialogGlyphSide rows of that many characters,
 * and any new letter needs an entry in kInks, or rendering throws.
 */
#include "DialogGlyphs.h"

#include <cstdio>
#include <stdexcept>

namespace qvgen {

namespace {

// One character per pixel; "." is transparent.
const char* const kMaps[kDialogGlyphCount][kDialogGlyphSide] = {
    {  // 0
        "................",
        ".BBBBBBBBBBBBBB.",
        ".BwwwwwwwwwwwwB.",
        ".BwssssssssyywB.",
        ".BwsssssssyyyyB.",
        ".BwssssssssyywB.",
        ".BwssssmssssswB.",
        ".BwsssmmmsssswB.",
        ".BwssmmmmmssmwB.",
        ".BwsmmmmmmmmmwB.",
        ".BwgggmmmmgggwB.",
        ".BwgGggggggGgwB.",
        ".BwggggGgggggwB.",
        ".BwwwwwwwwwwwwB.",
        ".BBBBBBBBBBBBBB.",
        "................"},
    {  // 1
        "................",
        "................",
        "................",
        "............cC..",
        "...........cCC..",
        "..........cCC...",
        ".........cCC....",
        "..cC....cCC.....",
        "..cCC..cCC......",
        "...cCCcCC.......",
        "....cCCC........",
        ".....cC.........",
        "................",
        "................",
        "................",
        "................"},
    {  // 2
        "................",
        "................",
        "...rR......rR...",
        "...rRR....rRR...",
        "....rRR..rRR....",
        ".....rRRrRR.....",
        "......rRRR......",
        "......rRRR......",
        ".....rRRrRR.....",
        "....rRR..rRR....",
        "...rRR....rRR...",
        "...rR......rR...",
        "................",
        "................",
        "................",
        "................"},
    {  // 3
        "................",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "..rrrrrrrrrrR...",
        "...rrrrrrrrR....",
        "....rrrrrrR.....",
        ".....rrrrR......",
        "......rrR.......",
        ".......R........",
        "................",
        "................",
        "................"},
    {  // 4
        "................",
        "................",
        "................",
        ".......r........",
        "......rrR.......",
        ".....rrrrR......",
        "....rrrrrrR.....",
        "...rrrrrrrrR....",
        "..rrrrrrrrrrR...",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "......rrrR......",
        "......RRRR......",
        "................"},
    {  // 5
        "................",
        "BBBBBBBBBBBB....",
        "BwwwwwwwwwwB....",
        "BwsssssyyswB....",
        "BwsssssssswB....",
        "BwsssmssssrrR...",
        "BwssmmmsssrrR...",
        "BwsmmmmmssrrR...",
        "BwgggmmrrrrrrrR.",
        "BwggGggrrrrrrrR.",
        "BwwwwwwRRRrrRRR.",
        "BBBBBBBBBBrrR...",
        "..........rrR...",
        "..........RRR...",
        "................",
        "................"},
    {  // 6
        "................",
        "......dddd......",
        "..ddddeeeedddd..",
        "..dlllllllllld..",
        "..dddddddddddd..",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "...dlelelelel...",
        "....ddddddddd...",
        "................"},
    {  // 7
        "................",
        "......bbbb......",
        ".....bBBBBb.....",
        ".....bBBBBb.....",
        ".....bBBBBb.....",
        "......BBBB......",
        "......BBBB......",
        "......BBBB......",
        ".......BB.......",
        ".......BB.......",
        "................",
        "......bBBb......",
        ".....bBBBBb.....",
        ".....bBBBBb.....",
        "......bBBb......",
        "................"},};

// Pairs a map letter with its colour. Keys are compared case-sensitively, so 'B' and 'b' are
// distinct inks.
struct Ink {
  char Key;
  std::uint8_t R, G, B;
};

// Searched by a full linear scan for every inked pixel. The scan does not stop at a match, so if
// two entries shared a Key, the later one would win.
const Ink kInks[] = {
    {'B', 0, 64, 192},     // frame and mark blue
    {'b', 64, 112, 224},   // light blue edge
    {'w', 255, 255, 255},  // white
    {'s', 128, 192, 255},  // sky
    {'y', 255, 216, 0},    // sun
    {'m', 128, 96, 64},    // mountain
    {'g', 0, 160, 0},      // meadow
    {'G', 0, 96, 0},       // dark meadow
    {'c', 0, 176, 0},      // check mark
    {'C', 0, 112, 0},      // check mark shade
    {'r', 224, 0, 0},      // red
    {'R', 144, 0, 0},      // red shade
    {'d', 64, 64, 64},     // dark grey
    {'e', 128, 128, 128},  // grey
    {'l', 192, 192, 192},  // light grey
};

}  // namespace

// Fills the caller's alpha plane with 255 for inked pixels and 0 elsewhere, and returns the
// colours. An index outside 0..kDialogGlyphCount-1 throws std::invalid_argument, and a letter
// missing from kInks throws std::logic_error naming it.
RgbImage RenderDialogGlyph(int index, AlphaPlane& alpha) {
  if (index < 0 || index >= kDialogGlyphCount) throw std::invalid_argument("no such glyph");
  RgbImage image(kDialogGlyphSide, kDialogGlyphSide);
  // assign both resizes and zeroes, so a plane reused from an earlier glyph carries none of its
  // old values.
  alpha.assign(static_cast<size_t>(kDialogGlyphSide) * kDialogGlyphSide, 0);
  for (int y = 0; y < kDialogGlyphSide; ++y) {
    const char* row = kMaps[index][y];
    for (int x = 0; x < kDialogGlyphSide; ++x) {
      std::uint8_t* p = image.row(y) + x * 3;
      // Transparent pixels are skipped before the ink lookup, so their colour is not written here
      // and only the zero in alpha marks them.
      if (row[x] == '.') continue;
      const Ink* ink = nullptr;
      for (const Ink& candidate : kInks)
        if (candidate.Key == row[x]) ink = &candidate;
      if (!ink) throw std::logic_error(std::string("unknown ink ") + row[x]);
      p[0] = ink->R;
      p[1] = ink->G;
      p[2] = ink->B;
      // Alpha is indexed row-major; for example, pixel x = 3, y = 2 is entry 2 * 16 + 3 = 35.
      alpha[static_cast<size_t>(y) * kDialogGlyphSide + x] = 255;
    }
  }
  return image;
}

// The array's dimensions in the header text are written as the numbers 8 and 16, so they agree
// with the rows emitted below only while kDialogGlyphCount is 8 and kDialogGlyphSide is 16.
std::string DialogGlyphsSource() {
  std::string out =
      "// Generated by qv-picgen glyphs from data/generator/DialogGlyphs.cpp.\n"
      "static const unsigned char kDialogGlyphPixels[8][16 * 16 * 4] = {\n";
  for (int i = 0; i < kDialogGlyphCount; ++i) {
    AlphaPlane alpha;
    RgbImage image = RenderDialogGlyph(i, alpha);
    out += "  {";
    for (int p = 0; p < kDialogGlyphSide * kDialogGlyphSide; ++p) {
      char buffer[32];
      // Reads pixel p as the packed RGB triple at p * 3 and appends its alpha as the fourth value.
      std::snprintf(buffer, sizeof buffer, "%u,%u,%u,%u,", image.pixels[p * 3], image.pixels[p * 3 + 1],
                    image.pixels[p * 3 + 2], alpha[static_cast<size_t>(p)]);
      out += buffer;
      // Breaks the line after every eighth pixel, so a glyph of 256 pixels spans 32 lines of 32
      // numbers each.
      if (p % 8 == 7) out += "\n   ";
    }
    out += "},\n";
  }
  out += "};\n";
  return out;
}

// Glyph i fills columns i * 16 through i * 16 + 15 of the strip; for example, x = 5 of glyph 2
// lands at column 37.
RgbImage DialogGlyphStrip() {
  RgbImage strip(kDialogGlyphSide * kDialogGlyphCount, kDialogGlyphSide);
  for (int i = 0; i < kDialogGlyphCount; ++i) {
    AlphaPlane alpha;
    RgbImage glyph = RenderDialogGlyph(i, alpha);
    for (int y = 0; y < kDialogGlyphSide; ++y)
      for (int x = 0; x < kDialogGlyphSide; ++x) {
        std::uint8_t* out = strip.row(y) + (i * kDialogGlyphSide + x) * 3;
        const std::uint8_t* in = glyph.row(y) + x * 3;
        bool opaque = alpha[static_cast<size_t>(y) * kDialogGlyphSide + x] != 0;
        // Transparent pixels become magenta (255, 0, 255), a colour no ink uses, so the empty
        // areas stand out in the flattened strip.
        out[0] = opaque ? in[0] : 255;
        out[1] = opaque ? in[1] : 0;
        out[2] = opaque ? in[2] : 255;
      }
  }
  return strip;
}

}  // namespace qvgen
