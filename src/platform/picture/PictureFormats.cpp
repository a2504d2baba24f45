#include "platform/picture/PictureFormats.h"

namespace qv {

const std::vector<TPictureFormat>& PictureFormats() {
  static const std::vector<TPictureFormat> formats = {
      {"JPEG Bitmap", {"jpg", "jpeg", "jpe", "jfif"}, true},
      {"Portable Network Graphics", {"png"}, true},
      {"CompuServe Bitmap", {"gif"}, true},
      {"Windows Bitmap", {"bmp", "dib"}, true},
      {"TIFF Bitmap", {"tif", "tiff"}, true},
      {"WebP", {"webp"}, true},
      {"JPEG2000", {"jp2"}, true},
      {"JPEG2000 Code Stream", {"j2k", "j2c", "jpc"}, true},
      {"HEIF Image", {"heic", "heif", "hif"}, true},
      {"AVIF Image", {"avif"}, true},
      {"JPEG XL", {"jxl"}, true},
  };
  return formats;
}

const TPictureFormat* FindPictureFormat(const String& ext) {
  String key = ext;
  if (!key.empty() && key[0] == '.') key.erase(0, 1);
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
    if (!f.hasDecoder) continue;
    if (!out.empty()) out += ';';
    out += PictureFormatPattern(f);
  }
  return out;
}

}  // namespace qv
