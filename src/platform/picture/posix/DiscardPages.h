// Engine internals: memory that is done with, given back before it is freed.
#pragma once
#include <cstdint>

namespace qv {

// Gives the whole pages within [from, to) back to the system; they read as
// zeros from then on and take memory again only when written. For rows of a
// decoded picture that have been handed on, in a buffer that is freed only
// later (libheif's), and for a buffer just cleared.
void DiscardPages(const std::uint8_t* from, const std::uint8_t* to);

}  // namespace qv
