// The resample's loops with AVX2 and FMA, eight floats per vector. This file
// is built with -mavx2 -mfma and runs only where the processor has both.
#include "platform/picture/ResampleVectorLoops.h"

#ifdef QV_HAVE_VECTOR_LOOPS
#include <immintrin.h>

#include <cstring>

namespace qv {
namespace {

struct TVector {
  using V = __m256;
  static constexpr int kWidth = 8;
  static V LoadBytes(const std::uint8_t* p) {
    return _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  }
  static V Broadcast(float f) { return _mm256_set1_ps(f); }
  static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V MulAdd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
  static V Min(V a, V b) { return _mm256_min_ps(a, b); }
  static V Max(V a, V b) { return _mm256_max_ps(a, b); }
  static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
};

#include "platform/picture/ResampleVerticalLoop.inc"

// Per output pixel: R, G and B of all eight rows as three vectors, then
// rounded, packed to bytes and laid out as one R G B pixel per lane.
template <TKernelKind Kind>
void HorizontalLoop(const THorizontalTaps& taps, const float* columns,
                    std::uint8_t* const rows[kLanes], int rowCount) {
  const __m256i order = _mm256_setr_epi8(0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1, 0, 4,
                                         8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1);
  alignas(32) std::uint32_t pixel[kLanes];
  for (int x = 0; x < taps.dstWidth; ++x) {
    const float* w = taps.weights + static_cast<std::size_t>(x) * taps.stride;
    const float* col = columns + static_cast<std::size_t>(taps.first[x]) * 3 * kLanes;
    const int count = taps.count[x];
    __m256 wk = _mm256_set1_ps(w[0]);
    __m256 r = First<Kind>(wk, _mm256_loadu_ps(col));
    __m256 g = First<Kind>(wk, _mm256_loadu_ps(col + kLanes));
    __m256 b = First<Kind>(wk, _mm256_loadu_ps(col + 2 * kLanes));
    for (int k = 1; k < count; ++k) {
      col += 3 * kLanes;
      wk = _mm256_set1_ps(w[k]);
      r = Step<Kind>(r, wk, _mm256_loadu_ps(col));
      g = Step<Kind>(g, wk, _mm256_loadu_ps(col + kLanes));
      b = Step<Kind>(b, wk, _mm256_loadu_ps(col + 2 * kLanes));
    }
    // Saturating packs clamp to 0 .. 255.
    const __m256i rg = _mm256_packs_epi32(_mm256_cvtps_epi32(r), _mm256_cvtps_epi32(g));
    const __m256i bb = _mm256_packs_epi32(_mm256_cvtps_epi32(b), _mm256_cvtps_epi32(b));
    const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(rg, bb), order);
    _mm256_store_si256(reinterpret_cast<__m256i*>(pixel), bytes);
    // Four bytes per pixel: the fourth is overwritten by the next pixel,
    // except at the row's end.
    const std::size_t at = static_cast<std::size_t>(x) * 3;
    if (x + 1 < taps.dstWidth) {
      for (int lane = 0; lane < rowCount; ++lane) std::memcpy(rows[lane] + at, &pixel[lane], 4);
    } else {
      for (int lane = 0; lane < rowCount; ++lane) std::memcpy(rows[lane] + at, &pixel[lane], 3);
    }
  }
}

}  // namespace

void VerticalAvx2(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                  float* block) {
  VerticalForKind(kind, taps, values, columns, block);
}

void HorizontalAvx2(TKernelKind kind, const THorizontalTaps& taps, const float* columns,
                    std::uint8_t* const rows[kLanes], int rowCount) {
  switch (kind) {
    case TKernelKind::kDarkest:
      return HorizontalLoop<TKernelKind::kDarkest>(taps, columns, rows, rowCount);
    case TKernelKind::kLightest:
      return HorizontalLoop<TKernelKind::kLightest>(taps, columns, rows, rowCount);
    default:
      return HorizontalLoop<TKernelKind::kWeighted>(taps, columns, rows, rowCount);
  }
}

}  // namespace qv
#endif
