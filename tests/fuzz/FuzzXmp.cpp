// The GPano reader on arbitrary text: it always returns, within its limits,
// every field either unknown or in range, and reading the same packet as
// main and extended packet changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
  return 0;
}
