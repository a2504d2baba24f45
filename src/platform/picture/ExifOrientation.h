// Engine internals: the EXIF orientation of a photo and its application.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/picture/PictureSource.h"

namespace qv {

// The orientation tag (1 to 8) of an APP1 segment's payload ("Exif\0\0" and
// a TIFF structure); 1 when there is none or the data is damaged.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// The orientation of a JPEG file as a whole: the first APP1 segment before
// the picture data whose tag is other than 1; 1 when there is none. For
// decoders that do not hand over the file's segments.
int JpegFileOrientation(const std::uint8_t* data, std::size_t size);

// A source that shows `source` as orientation `orientation` asks: 1 passes
// rows through, 2 mirrors each row as it streams, the others need the whole
// picture and turn it on the first read. 5 to 8 swap width and height.
std::unique_ptr<TPictureSource> Oriented(std::unique_ptr<TPictureSource> source, int orientation);

}  // namespace qv
