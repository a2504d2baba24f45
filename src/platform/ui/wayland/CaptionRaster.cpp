/*
 * Rasterises caption text into packed 3-byte RGB pixels. DrawCaption fills every pixel with the
 * background, then opens a Face: fontconfig finds a font file and FreeType loads it at the scaled
 * pixel height. It then splits the text into lines, places each line by its measured width,
 * alignment and layout, and blends each glyph's grey coverage over the background. Each call loads
 * the font anew. Only fontconfig's one-time initialisation is kept between calls.
 */
#include "platform/ui/wayland/CaptionRaster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qv::ui::wayland {

namespace {

// R G B of a colour of the forms (0x00BBGGRR).
std::uint8_t Red(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
std::uint8_t Green(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
std::uint8_t Blue(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// The next code point of UTF-8 text (a byte that starts none stands alone).
std::uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto byte = static_cast<unsigned char>(s[i++]);
  // The lead byte sets how many continuation bytes follow. For "é" (C3 A9): more = 1, code = C3 &
  // 1F = 03, then (03 << 6) | 29 = E9.
  int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  std::uint32_t code = more == 0 ? byte : byte & (0x3F >> more);
  for (; more > 0 && i < s.size(); --more, ++i) {
    const auto next = static_cast<unsigned char>(s[i]);
    // A byte that is not a continuation is left unread, so it starts the next code point.
    if ((next & 0xC0) != 0x80) break;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

std::string FontFile(const TFont& font) {
  // FcInit runs once per process; if it fails, every lookup returns an empty path.
  static bool ready = FcInit();
  if (!ready) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Adding sans-serif after the asked family gives fontconfig something to match when that family
  // is missing.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  return file;
}

class Face {
 public:
  Face(const TFont& font, int pixels) {
    const std::string file = FontFile(font);
    // An empty path or a failed FreeType start leaves FFace null. DrawCaption then draws only the
    // background.
    if (file.empty() || FT_Init_FreeType(&FLibrary) != 0) return;
    if (FT_New_Face(FLibrary, file.c_str(), 0, &FFace) != 0) {
      FFace = nullptr;
      return;
    }
    // At least 1 pixel high, so a zero or negative scaled height still sizes the face.
    FT_Set_Pixel_Sizes(FFace, 0, static_cast<FT_UInt>(std::max(1, pixels)));
  }
  ~Face() {
    if (FFace) FT_Done_Face(FFace);
    if (FLibrary) FT_Done_FreeType(FLibrary);
  }
  FT_Face Get() const { return FFace; }

 private:
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
};

// Sums each loadable glyph's advance, shifting its 26.6 fixed-point value to whole pixels.
// Characters that fail to load add nothing.
int LineWidth(FT_Face face, const std::string& line) {
  int width = 0;
  for (size_t i = 0; i < line.size();) {
    if (FT_Load_Char(face, NextCodePoint(line, i), FT_LOAD_DEFAULT) == 0)
      width += static_cast<int>(face->glyph->advance.x >> 6);
  }
  return width;
}

}  // namespace

void DrawCaption(std::uint8_t* pixels, std::size_t rowBytes, int width, int height,
                 const String& text, const CaptionStyle& style) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels + rowBytes * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x, row += 3) {
      row[0] = Red(style.Background);
      row[1] = Green(style.Background);
      row[2] = Blue(style.Background);
    }
  }
  // The pixel height is Height times Scale, rounded: 13 × 1.5 = 19.5 gives 20.
  const Face face(style.Font, static_cast<int>(std::lround(style.Font.Height * style.Scale)));
  FT_Face f = face.Get();
  if (!f) return;
  const std::vector<String> lines = TextLines(text);
  const int lineHeight = static_cast<int>(f->size->metrics.height >> 6);
  const int ascent = static_cast<int>(f->size->metrics.ascender >> 6);
  const int total = lineHeight * static_cast<int>(lines.size());
  // Centring splits the spare height evenly. Text taller than the area gets a negative top, and
  // the row checks below clip it.
  const int top = style.Layout == TTextLayout::tlCenter ? (height - total) / 2 : 0;
  const std::uint8_t ink[3] = {Red(style.Font.Color), Green(style.Font.Color), Blue(style.Font.Color)};
  for (size_t n = 0; n < lines.size(); ++n) {
    const String& line = lines[n];
    const int lineWidth = LineWidth(f, line);
    int penX = style.Alignment == TAlignment::taCenter        ? (width - lineWidth) / 2
               : style.Alignment == TAlignment::taRightJustify ? width - lineWidth
                                                               : 0;
    // Each line's baseline lies ascent below that line's top. Glyph rows are placed bitmap_top
    // above it.
    const int baseline = top + static_cast<int>(n) * lineHeight + ascent;
    for (size_t i = 0; i < line.size();) {
      if (FT_Load_Char(f, NextCodePoint(line, i), FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = f->glyph;
      const FT_Bitmap& bitmap = glyph->bitmap;
      for (unsigned gy = 0; gy < bitmap.rows; ++gy) {
        const int y = baseline - glyph->bitmap_top + static_cast<int>(gy);
        if (y < 0 || y >= height) continue;
        for (unsigned gx = 0; gx < bitmap.width; ++gx) {
          const int x = penX + glyph->bitmap_left + static_cast<int>(gx);
          if (x < 0 || x >= width) continue;
          // The coverage is 0 to 255 from FreeType's grey bitmap, and pitch is its row stride.
          const unsigned cover = bitmap.buffer[gy * static_cast<unsigned>(bitmap.pitch) + gx];
          if (cover == 0) continue;
          std::uint8_t* out = pixels + rowBytes * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
          // A linear blend: coverage 255 gives the ink. Coverage 128 of ink 0 over 255 gives (255
          // × 127) / 255 = 127.
          for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((ink[c] * cover + out[c] * (255 - cover)) / 255);
        }
      }
      penX += static_cast<int>(glyph->advance.x >> 6);
    }
    // penX now sits at the end of the drawn line, so the underline runs back lineWidth pixels over
    // it. It lies max(1, lineHeight/16) below the baseline.
    if (style.Font.Underline && lineWidth > 0) {
      const int y = baseline + std::max(1, lineHeight / 16);
      if (y >= 0 && y < height)
        for (int x = std::max(0, penX - lineWidth); x < std::min(width, penX); ++x)
          std::copy(ink, ink + 3, pixels + rowBytes * static_cast<size_t>(y) + static_cast<size_t>(x) * 3);
    }
  }
}

}  // namespace qv::ui::wayland
