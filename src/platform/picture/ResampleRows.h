// Engine internals: the resampling core, reading a source's rows once, top
// to bottom, and writing dstWidth x dstHeight 24-bit pixels.
#pragma once
#include <cstddef>
#include <functional>

#include "platform/picture/PictureSource.h"
#include "platform/picture/ResampleFilters.h"

namespace qv {

// Source rows the resample may hold beyond one output row's taps (in bytes,
// or half the taps where that is more): at a strong shrink the output rows
// are made fewer at a time to stay within it.
constexpr std::size_t kRingSlackBytes = std::size_t{64} << 20;

// rowsDone is called on the calling thread with the number of output rows
// finished so far, in rising order.
void ResampleRows(TPictureSource& source, int dstWidth, int dstHeight, const TKernel& kernel,
                  std::uint8_t* output, const std::function<void(int rowsDone)>& rowsDone,
                  std::size_t ringSlackBytes = kRingSlackBytes);

}  // namespace qv
