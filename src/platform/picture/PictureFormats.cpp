/*
 * Holds the table of every format the engine can name, and derives from it the list this build can
 * read, the lookup by extension and the dialog's file patterns. KnownPictureFormats lists each
 * format with hasDecoder false. PictureFormats copies that table once and fills hasDecoder by
 * asking PictureOpenerFor for each name, so the openers must never call PictureFormats.
 * FindPictureFormat and AllPicturesPattern both go through the filled copy.
 */
#include "platform/picture/PictureFormats.h"

#include "platform/picture/PictureDecoders.h"

namespace qv {

const std::vector<TPictureFormat>& KnownPictureFormats() {
  static const std::vector<TPictureFormat> formats = {
      {"JPEG Bitmap", {"jpg", "jpeg", "jpe", "jfif"}, false},
      {"Portable Network Graphics", {"png"}, false},
      {"CompuServe Bitmap", {"gif"}, false},
      {"Windows Bitmap", {"bmp", "dib"}, false},
      {"TIFF Bitmap", {"tif", "tiff"}, false},
      {"WebP", {"webp"}, false},
      {"JPEG2000", {"jp2"}, false},
      {"JPEG2000 Code Stream", {"j2k", "j2c", "jpc"}, false},
      {"HEIF Image", {"heic", "heif", "hif"}, false},
      {"AVIF Image", {"avif"}, false},
      {"JPEG XL", {"jxl"}, false},
  };
  return formats;
}

// What this build reads: the formats it has a decoder for (on Windows, asked
// of the system's imaging component once).
const std::vector<TPictureFormat>& PictureFormats() {
  static const std::vector<TPictureFormat> formats = [] {
    std::vector<TPictureFormat> list = KnownPictureFormats();
    // Built on first use and kept from then on; a format is readable exactly when its name has an
    // opener in this build.
    for (TPictureFormat& f : list) f.hasDecoder = PictureOpenerFor(f.name) != nullptr;
    return list;
  }();
  return formats;
}

const TPictureFormat* FindPictureFormat(const String& ext) {
  String key = ext;
  // Only one leading dot is removed, so ".JPG" becomes "JPG" before lowering. An empty extension
  // matches nothing, since every listed extension has letters.
  if (!key.empty() && key[0] == '.') key.erase(0, 1);
  // Only ASCII A to Z are lowered, so "JPG" becomes "jpg" and finds "JPEG Bitmap"; a format is
  // returned even when its hasDecoder is false.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const TPictureFormat& f : PictureFormats())
    for (const String& e : f.extensions)
      if (e == key) return &f;
  return nullptr;
}

String PictureFormatPattern(const TPictureFormat& format) {
  String out;
  for (const String& e : format.extensions) {
    if (!out.empty()) out += ';';
    out += "*." + e;
  }
  return out;
}

String AllPicturesPattern() {
  String out;
  for (const TPictureFormat& f : PictureFormats()) {
    // Formats without a decoder are left out of the combined pattern but keep their own
    // PictureFormatPattern.
    if (!f.hasDecoder) continue;
    if (!out.empty()) out += ';';
    out += PictureFormatPattern(f);
  }
  return out;
}

}  // namespace qv
