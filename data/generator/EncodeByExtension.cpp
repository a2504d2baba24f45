/*
 * Chooses an encoder and its settings from the file name's extension, compared in lower case. Only
 * the text after the last dot counts, so "a.b.PNG" becomes a PNG. An extension with no writer
 * throws invalid_argument.
 */
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "Encoders.h"

namespace qvgen {

Bytes EncodeByExtension(const RgbImage& image, const std::string& fileName) {
  // With no dot, npos + 1 wraps to 0 and the whole name is taken as the extension.
  std::string ext = fileName.substr(fileName.find_last_of('.') + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return EncodeJpeg(image);
  if (ext == "png") return EncodePng(image);
  if (ext == "gif") return EncodeGif(image);
  if (ext == "bmp" || ext == "dib") return EncodeBmp(image);
  if (ext == "tif" || ext == "tiff") return EncodeTiff(image);
  if (ext == "webp") return EncodeWebp(image, 90);
  // With a ratio of 10 the JPEG 2000 writer takes its lossy, irreversible path; .jp2 gets the box
  // file and the other three the bare code stream.
  if (ext == "jp2") return EncodeJpeg2000(image, false, 10);
  if (ext == "j2k" || ext == "j2c" || ext == "jpc") return EncodeJpeg2000(image, true, 10);
  if (ext == "heic" || ext == "heif" || ext == "hif") {
    // Larger pictures as a grid of 512 x 512 tiles, the way phones store them.
    HeifOptions o;
    // Pictures of up to 512 pixels a side are stored as one coded picture.
    if (image.width > 512 || image.height > 512) o.gridTile = 512;
    return EncodeHeif(image, o);
  }
  if (ext == "avif") {
    HeifOptions o;
    o.av1 = true;
    return EncodeHeif(image, o);
  }
  if (ext == "jxl") {
    JxlOptions o;
    o.distance = 1;
    o.effort = 5;  // a panorama at the slowest efforts takes minutes
    return EncodeJxl(image, o);
  }
  throw std::invalid_argument("no writer for the extension of " + fileName);
}

}  // namespace qvgen
