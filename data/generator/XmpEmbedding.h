// XMP packets put into pictures the encoders wrote, where each format keeps
// them, as cameras and stitchers do; and the GPano packet of a panorama.
#pragma once
#include <string>
#include <vector>

#include "Encoders.h"

namespace qvgen {

struct GPanoFields {
  std::string projection = "equirectangular";
  int fullWidth = 0, fullHeight = 0;
  int croppedWidth = 0, croppedHeight = 0;
  int croppedLeft = 0, croppedTop = 0;
};

// An XMP packet with the fields as attributes of rdf:Description, or as its
// child elements.
std::string GPanoPacket(const GPanoFields& fields, bool asElements = false);

// The picture with the packet added: JPEG (an APP1 segment after SOI), PNG
// (an iTXt chunk after IHDR), WebP (an "XMP " chunk, in the extended layout),
// TIFF (tag 700 in the first directory) and JPEG XL (an "xml " box, in the
// container). HEIF takes its packet from HeifOptions::xmp instead.
Bytes WithXmp(const Bytes& picture, const std::string& xmp);

// The picture written in the format of the file name's extension (as
// EncodeByExtension does, lossless where the format can be) with the packet
// in it; HEIC and AVIF are written without a grid, which would leave the
// packet out.
Bytes EncodeWithXmp(const RgbImage& image, const std::string& fileName, const std::string& xmp);

// A JPEG with a main packet naming an extended packet, and the extended
// packet split across APP1 segments of at most chunkBytes each.
Bytes JpegWithExtendedXmp(const Bytes& jpeg, const std::string& main, const std::string& extended,
                          std::size_t chunkBytes = 65000);

}  // namespace qvgen

namespace qvgen {

// A picture whose every column can be read back from one pixel, as the show
// tests code theirs: R = x mod 256, G = 16 * (x div 256 mod 16) + id,
// B = y mod 256.
RgbImage ColumnCodedPicture(int width, int height, int id);

// A panorama of the whole circle (column-coded, 400 x 100 of a 400 x 200
// sphere, its horizon in the middle) in JPEG, PNG, WebP, TIFF, HEIC, AVIF
// and JPEG XL, each with its GPano packet (attributes and elements in
// turn); then a whole sphere (400 x 200) in JPEG. `lossless` files give
// back exactly `image`.
struct PanoramaFile {
  std::string fileName;
  Bytes bytes;
  RgbImage image;
  GPanoFields fields;
  bool lossless = false;
};
std::vector<PanoramaFile> PanoramaFiles();

// A landscape that goes round: sky, two ridges of hills and a lake whose
// every shape repeats after `width` columns, so its right end continues
// into its left end without a seam; a thin red line marks column 0, where
// the file's two ends meet.
RgbImage CircleLandscape(int width, int height);

}  // namespace qvgen
