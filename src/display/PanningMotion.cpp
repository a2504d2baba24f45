#include "display/PanningMotion.h"

namespace qv {

std::int32_t NextFrameColumn(TPanPosition& position, std::int32_t pictureWidth,
                             std::int32_t windowWidth) {
  // 64-bit sums: the position and width never come near the limits, but the
  // test must not overflow if they did.
  const std::int64_t rightEdge = std::int64_t{position.ScrollPos} + windowWidth;
  if (position.Step > 0) {
    if (rightEdge >= pictureWidth) position.Step = -position.Step;
  } else if (position.ScrollPos < 1) {
    position.Step = -position.Step;
  }
  const std::int32_t column = position.ScrollPos;
  position.ScrollPos += position.Step;
  return column;
}

std::int32_t NextWrappedFrameColumn(TPanPosition& position, std::int32_t pictureWidth,
                                    std::int32_t windowWidth) {
  if (pictureWidth <= windowWidth) return NextFrameColumn(position, pictureWidth, windowWidth);
  // The position may come from a bouncing pan (key D, a new picture): it is
  // brought into the picture first.
  const std::int64_t width = pictureWidth;
  const auto column = static_cast<std::int32_t>(((position.ScrollPos % width) + width) % width);
  position.ScrollPos =
      static_cast<std::int32_t>(((std::int64_t{column} + position.Step) % width + width) % width);
  return column;
}

}  // namespace qv
