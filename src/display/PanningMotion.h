// The pan across a prepared picture: one pixel per tick, turning back at
// either end.
#pragma once
#include <cstdint>

namespace qv {

struct TPanPosition {
  std::int32_t ScrollPos = 0;  // left edge of the visible window in the picture, pixels
  std::int32_t Step = 0;       // +1 or -1 once a picture is shown; 0 = nothing moves
};

// One move step: turns back when the window reached an end, returns the
// column the frame is copied from, then advances by the step. A picture no
// wider than the window gives 0 and -1 in turn (both copy from column 0).
std::int32_t NextFrameColumn(TPanPosition& position, std::int32_t pictureWidth,
                             std::int32_t windowWidth);

// One move step round a picture whose last column joins its first (a
// panorama of the whole circle): never turns back, keeps the direction, and
// steps from the last column to the first and back across the join. Returns
// the column the frame starts at (0 to pictureWidth - 1; the frame goes on
// from column 0 past the right edge), then advances by the step. A picture
// no wider than the window gains nothing from going round: it stands at its
// left edge as NextFrameColumn has it.
std::int32_t NextWrappedFrameColumn(TPanPosition& position, std::int32_t pictureWidth,
                                    std::int32_t windowWidth);

}  // namespace qv
