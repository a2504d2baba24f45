// The GPano reader on arbitrary text: it always returns, within its limits,
// every field either unknown or in range, and reading the same packet as
// main and extended packet changes nothing. The same bytes as a picture
// file: the search for its packets (JPEG segments, PNG chunks, WebP chunks,
// TIFF tags, HEIF and JPEG XL boxes, by the first bytes) stays within its
// limits too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/picture/XmpExtraction.h"
#include "platform/picture/XmpPanorama.h"

namespace {

void Check(bool property) {
  if (!property) std::abort();
}

void CheckPixels(std::int32_t value) { Check(value >= -1 && value <= (1 << 30)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qv::TGPanoInfo info = qv::ReadGPano(text);
  for (std::int32_t v : {info.FullPanoWidthPixels, info.FullPanoHeightPixels,
                         info.CroppedAreaImageWidthPixels, info.CroppedAreaImageHeightPixels,
                         info.CroppedAreaLeftPixels, info.CroppedAreaTopPixels})
    CheckPixels(v);
  if (info.HasPoseHeading) Check(info.PoseHeadingDegrees >= 0 && info.PoseHeadingDegrees < 360);
  for (char c : info.ProjectionType) Check(!(c >= 'A' && c <= 'Z'));
  if (!info.Present) Check(info.ProjectionType.empty() && info.FullPanoWidthPixels == -1);
  const qv::TGPanoInfo merged = qv::MergeGPano(info, info);
  Check(merged.Present == info.Present && merged.ProjectionType == info.ProjectionType &&
        merged.FullPanoWidthPixels == info.FullPanoWidthPixels &&
        merged.CroppedAreaTopPixels == info.CroppedAreaTopPixels &&
        merged.HasPoseHeading == info.HasPoseHeading);

  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  const qv::TPictureFileRef file = qv::PictureFileOfBytes(bytes);
  const qv::TXmpPackets packets = qv::ReadXmpPackets(*file);
  Check(packets.Main.size() <= qv::kMaxXmpBytes && packets.Extended.size() <= qv::kMaxXmpBytes);
  Check(packets.Main.size() + packets.Extended.size() <= size + qv::kMaxXmpBytes);
  qv::ReadPictureGPano(*file);
  return 0;
}
