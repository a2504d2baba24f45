// The decoders of the Linux build, one per format of the format table, each
// on its library (and our own BMP reader).
#include "platform/picture/PictureDecoders.h"

namespace qv {

TPictureOpener PictureOpenerFor(const String& formatName) {
  static const struct {
    const char* name;
    TPictureOpener opener;
  } kOpeners[] = {
      {"JPEG Bitmap", OpenJpegPicture},      {"Portable Network Graphics", OpenPngPicture},
      {"CompuServe Bitmap", OpenGifPicture}, {"Windows Bitmap", OpenBmpPicture},
      {"TIFF Bitmap", OpenTiffPicture},      {"WebP", OpenWebpPicture},
      {"JPEG2000", OpenJpeg2000Picture},     {"JPEG2000 Code Stream", OpenJpeg2000Picture},
      {"HEIF Image", OpenHeifPicture},       {"AVIF Image", OpenHeifPicture},
      {"JPEG XL", OpenJxlPicture},
  };
  for (const auto& o : kOpeners)
    if (formatName == o.name) return o.opener;
  return nullptr;
}

TPictureFileOpener PictureFileOpenerFor(const String& formatName) {
  if (formatName == "Portable Network Graphics") return OpenPngFile;
  if (formatName == "HEIF Image" || formatName == "AVIF Image") return OpenHeifFile;
  return nullptr;
}

}  // namespace qv
