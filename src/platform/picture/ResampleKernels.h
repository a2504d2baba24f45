// Engine internals: the inner loops of the resample. Output rows are made
// eight at a time, one per lane of a vector. The vertical pass turns the
// source rows into "lane columns": for every source value (R, G or B of one
// pixel) eight floats, the vertical sums of the eight output rows. The
// horizontal pass then reads whole lane columns, so each of its taps is one
// vector multiply-add that serves all eight rows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/picture/ResampleFilters.h"

namespace qv {

constexpr int kLanes = 8;
// The vertical pass works through a row this many values at a time; source
// rows and lane columns are padded to a multiple of it.
constexpr std::size_t kValueBlock = 64;

// The vertical taps of one group of output rows. A lane past the picture's
// last row has no taps and yields zeros.
struct TLaneTaps {
  int count[kLanes];
  const float* weights[kLanes];
  const std::uint8_t* const* rows[kLanes];  // count[lane] source rows
};

// The horizontal taps of the output row: output pixel x reads source pixels
// first[x] .. first[x] + count[x] - 1 with weights[x * stride ..].
struct THorizontalTaps {
  const int* first;
  const int* count;
  const float* weights;
  int stride;
  int dstWidth;
};

// values: the padded row length (a multiple of kValueBlock). columns: values
// x kLanes floats. block: kLanes x kValueBlock floats of scratch.
void VerticalLanes(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                   float* block);
// Writes pixels 0 .. dstWidth - 1 of the first `rowCount` output rows.
void HorizontalLanes(TKernelKind kind, const THorizontalTaps& taps, const float* columns,
                     std::uint8_t* const rows[kLanes], int rowCount);

// The widest vector loops the processor has run, unless a test asks for
// narrower ones to check every set against the same references.
enum class TKernelSet { kPortable, kAvx2, kWidest };
void UseKernelSet(TKernelSet set);

}  // namespace qv
