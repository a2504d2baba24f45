// The resample's vertical loop with AVX-512, sixteen floats per vector. This
// file is built with -mavx512f -mavx2 -mfma and runs only where the
// processor has AVX-512F.
#include "platform/picture/ResampleVectorLoops.h"

#ifdef QV_HAVE_VECTOR_LOOPS
#include <immintrin.h>

#include <cstring>

// GCC 12 warns about the deliberately undefined source operand inside its
// own AVX-512 conversion and broadcast intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace qv {
namespace {

struct TVector {
  using V = __m512;
  static constexpr int kWidth = 16;
  static V LoadBytes(const std::uint8_t* p) {
    return _mm512_cvtepi32_ps(
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
  }
  static V Broadcast(float f) { return _mm512_set1_ps(f); }
  static V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
  static V MulAdd(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
  static V Min(V a, V b) { return _mm512_min_ps(a, b); }
  static V Max(V a, V b) { return _mm512_max_ps(a, b); }
  static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
};

#include "platform/picture/ResampleVerticalLoop.inc"

}  // namespace

void VerticalAvx512(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                    float* block) {
  VerticalForKind(kind, taps, values, columns, block);
}

}  // namespace qv
#endif
