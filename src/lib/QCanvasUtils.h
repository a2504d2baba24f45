// How list items shorten their text to fit.
#pragma once
#include <cstdint>

namespace qv {

// Passed as one byte; other values behave as tfNone.
enum TTextFit : std::uint8_t {
  tfNone = 0,  // drawn unchanged, may be clipped
  tfEnd = 1,   // cut at the end with "..." to the width left for it
  tfPath = 2,  // a path shortened to the control's outer width
};

}  // namespace qv
