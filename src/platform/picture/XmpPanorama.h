// The panorama description that cameras and stitchers write into a photo's
// XMP packet (the GPano namespace, http://ns.google.com/photos/1.0/panorama/),
// read from the packet's text without a full XML parser: only what the show
// needs, in bounded time and memory, and never an error for broken text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Types.h"

namespace qv {

// Longest XMP text read for one photo, main and extended packets together;
// the rest of a longer one is left unread.
constexpr std::size_t kMaxXmpBytes = 1 << 20;

// The GPano fields of a photo. A field that is absent, unreadable, out of
// range, or given twice with different values reads as unknown (-1, or an
// empty projection); a photo without any GPano field has Present false.
struct TGPanoInfo {
  bool Present = false;           // at least one field was read
  String ProjectionType;          // lower case: "equirectangular", "cylindrical", ...
  std::int32_t FullPanoWidthPixels = -1;
  std::int32_t FullPanoHeightPixels = -1;
  std::int32_t CroppedAreaImageWidthPixels = -1;
  std::int32_t CroppedAreaImageHeightPixels = -1;
  std::int32_t CroppedAreaLeftPixels = -1;
  std::int32_t CroppedAreaTopPixels = -1;
  bool HasPoseHeading = false;
  double PoseHeadingDegrees = 0;  // 0 to 360 when HasPoseHeading
};

// Reads the GPano fields of one XMP packet: as attributes of rdf:Description
// or as its child elements, under whatever prefix the packet binds to the
// GPano namespace. Text beyond kMaxXmpBytes is ignored.
TGPanoInfo ReadGPano(std::string_view xmp);

// The fields of the main packet, with those it lacks taken from the
// extended packet (a JPEG's extended XMP), as readers of such files do.
TGPanoInfo MergeGPano(const TGPanoInfo& main, const TGPanoInfo& extended);

}  // namespace qv
