// Engine internals: the XMP packets of a picture file, found where each
// format keeps them, read within kMaxXmpBytes, never an error.
#pragma once
#include <string>

#include "platform/picture/PictureFile.h"
#include "platform/picture/XmpPanorama.h"

namespace qv {

struct TXmpPackets {
  std::string Main;      // the packet; empty when the file has none
  std::string Extended;  // a JPEG's extended XMP, put together; empty otherwise
};

// Looks at the file's first bytes, not its name: JPEG (APP1 segments, the
// extended packet across several of them), PNG (iTXt "XML:com.adobe.xmp",
// uncompressed), WebP ("XMP " chunk), TIFF (tag 700), HEIF and AVIF (the
// item of type "mime" with content type application/rdf+xml) and JPEG XL
// ("xml " box). Damaged structures end the search with what was found.
TXmpPackets ReadXmpPackets(const TPictureFile& file);

// The GPano fields of the file's XMP; an empty result (Present false) for a
// file without them, whatever state it is in.
TGPanoInfo ReadPictureGPano(const TPictureFile& file);

}  // namespace qv
