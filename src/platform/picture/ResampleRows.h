// Engine internals: the resampling core, reading a source's rows once, top
// to bottom, and writing dstWidth x dstHeight 24-bit pixels.
#pragma once
#include <functional>

#include "platform/picture/PictureSource.h"
#include "platform/picture/ResampleFilters.h"

namespace qv {

// rowsDone is called on the calling thread with the number of output rows
// finished so far, in rising order.
void ResampleRows(TPictureSource& source, int dstWidth, int dstHeight, const TKernel& kernel,
                  std::uint8_t* output, const std::function<void(int rowsDone)>& rowsDone);

}  // namespace qv
