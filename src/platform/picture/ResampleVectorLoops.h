// Engine internals: the vector loops of the resample, each built in its own
// file with the processor flags it needs (ResampleAvx2.cpp,
// ResampleAvx512.cpp) and chosen at run time by ResampleKernels.cpp when the
// processor has them. Declared only where such files are built.
#pragma once
#include "platform/picture/ResampleKernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QV_HAVE_VECTOR_LOOPS 1

namespace qv {

// AVX2 and FMA: eight floats per vector.
void VerticalAvx2(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                  float* block);
void HorizontalAvx2(TKernelKind kind, const THorizontalTaps& taps, const float* columns,
                    std::uint8_t* const rows[kLanes], int rowCount);
// AVX-512: the same vertical loop at sixteen floats per vector. The vertical
// pass is most of the resample's work; the horizontal one stays at eight
// lanes, one per output row.
void VerticalAvx512(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                    float* block);

}  // namespace qv
#endif
