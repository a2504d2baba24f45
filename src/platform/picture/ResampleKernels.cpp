// The resample's inner loops: portable ones, and on x86-64 the same loops
// with AVX2 and FMA (the vertical one also with AVX-512), chosen when the
// processor has them. Both sum in single
// precision in the same order; they differ only where a fused multiply-add
// rounds once instead of twice.
#include "platform/picture/ResampleKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QV_HAVE_AVX2_KERNELS 1
#endif

namespace qv {
namespace {

std::uint8_t ToByte(float v) {
  // Nearest integer, halves to even like the vector conversion.
  return static_cast<std::uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 255.0f)));
}

float Combine(TKernelKind kind, float acc, float weight, float value) {
  switch (kind) {
    case TKernelKind::kDarkest:
      return std::min(acc, value);
    case TKernelKind::kLightest:
      return std::max(acc, value);
    default:
      return acc + weight * value;
  }
}

// The first tap starts the running value: a weighted sum starts from zero,
// an extreme from the first sample itself.
float Start(TKernelKind kind, float weight, float value) {
  return Combine(kind,
                 kind == TKernelKind::kWeighted || kind == TKernelKind::kNearest ? 0.0f : value,
                 weight, value);
}

void VerticalPortable(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns) {
  for (int lane = 0; lane < kLanes; ++lane) {
    const int count = taps.count[lane];
    if (count == 0) {
      for (std::size_t j = 0; j < values; ++j) columns[j * kLanes + lane] = 0;
      continue;
    }
    const float* w = taps.weights[lane];
    const std::uint8_t* const* rows = taps.rows[lane];
    for (std::size_t j = 0; j < values; ++j) {
      float acc = Start(kind, w[0], rows[0][j]);
      for (int k = 1; k < count; ++k) acc = Combine(kind, acc, w[k], rows[k][j]);
      columns[j * kLanes + lane] = acc;
    }
  }
}

void HorizontalPortable(TKernelKind kind, const THorizontalTaps& taps, const float* columns,
                        std::uint8_t* const rows[kLanes], int rowCount) {
  for (int x = 0; x < taps.dstWidth; ++x) {
    const float* w = taps.weights + static_cast<std::size_t>(x) * taps.stride;
    const int count = taps.count[x];
    for (int c = 0; c < 3; ++c) {
      const float* col = columns + (static_cast<std::size_t>(taps.first[x]) * 3 + c) * kLanes;
      for (int lane = 0; lane < rowCount; ++lane) {
        float acc = Start(kind, w[0], col[lane]);
        for (int k = 1; k < count; ++k) acc = Combine(kind, acc, w[k], col[k * 3 * kLanes + lane]);
        rows[lane][x * 3 + c] = ToByte(acc);
      }
    }
  }
}

#ifdef QV_HAVE_AVX2_KERNELS

#define QV_AVX2 __attribute__((target("avx2,fma")))

QV_AVX2 inline __m256 Load8Bytes(const std::uint8_t* p) {
  return _mm256_cvtepi32_ps(
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

template <TKernelKind Kind>
QV_AVX2 inline __m256 Step(__m256 acc, __m256 weight, __m256 value) {
  if constexpr (Kind == TKernelKind::kDarkest) return _mm256_min_ps(acc, value);
  if constexpr (Kind == TKernelKind::kLightest) return _mm256_max_ps(acc, value);
  return _mm256_fmadd_ps(weight, value, acc);
}

template <TKernelKind Kind>
QV_AVX2 inline __m256 First(__m256 weight, __m256 value) {
  if constexpr (Kind == TKernelKind::kDarkest || Kind == TKernelKind::kLightest) return value;
  return _mm256_mul_ps(weight, value);
}

// Eight rows of eight floats, kValueBlock apart, become eight lane columns.
QV_AVX2 inline void Transpose8(const float* in, float* out) {
  const __m256 r0 = _mm256_loadu_ps(in), r1 = _mm256_loadu_ps(in + kValueBlock),
               r2 = _mm256_loadu_ps(in + 2 * kValueBlock),
               r3 = _mm256_loadu_ps(in + 3 * kValueBlock),
               r4 = _mm256_loadu_ps(in + 4 * kValueBlock),
               r5 = _mm256_loadu_ps(in + 5 * kValueBlock),
               r6 = _mm256_loadu_ps(in + 6 * kValueBlock),
               r7 = _mm256_loadu_ps(in + 7 * kValueBlock);
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1),
               t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3),
               t4 = _mm256_unpacklo_ps(r4, r5), t5 = _mm256_unpackhi_ps(r4, r5),
               t6 = _mm256_unpacklo_ps(r6, r7), t7 = _mm256_unpackhi_ps(r6, r7);
  const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE),
               s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE),
               s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE),
               s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  _mm256_storeu_ps(out + 0 * kLanes, _mm256_permute2f128_ps(s0, s4, 0x20));
  _mm256_storeu_ps(out + 1 * kLanes, _mm256_permute2f128_ps(s1, s5, 0x20));
  _mm256_storeu_ps(out + 2 * kLanes, _mm256_permute2f128_ps(s2, s6, 0x20));
  _mm256_storeu_ps(out + 3 * kLanes, _mm256_permute2f128_ps(s3, s7, 0x20));
  _mm256_storeu_ps(out + 4 * kLanes, _mm256_permute2f128_ps(s0, s4, 0x31));
  _mm256_storeu_ps(out + 5 * kLanes, _mm256_permute2f128_ps(s1, s5, 0x31));
  _mm256_storeu_ps(out + 6 * kLanes, _mm256_permute2f128_ps(s2, s6, 0x31));
  _mm256_storeu_ps(out + 7 * kLanes, _mm256_permute2f128_ps(s3, s7, 0x31));
}

// Per block: each lane's sums over its taps, eight vectors held in registers
// across the taps, then the block is turned into lane columns.
template <TKernelKind Kind>
QV_AVX2 void VerticalAvx2(const TLaneTaps& taps, std::size_t values, float* columns, float* block) {
  for (std::size_t j0 = 0; j0 < values; j0 += kValueBlock) {
    for (int lane = 0; lane < kLanes; ++lane) {
      float* out = block + lane * kValueBlock;
      const int count = taps.count[lane];
      if (count == 0) {
        std::memset(out, 0, kValueBlock * sizeof(float));
        continue;
      }
      const float* w = taps.weights[lane];
      const std::uint8_t* const* rows = taps.rows[lane];
      __m256 a[8];
      {
        const __m256 wk = _mm256_set1_ps(w[0]);
        const std::uint8_t* p = rows[0] + j0;
        for (int i = 0; i < 8; ++i) a[i] = First<Kind>(wk, Load8Bytes(p + 8 * i));
      }
      for (int k = 1; k < count; ++k) {
        const __m256 wk = _mm256_set1_ps(w[k]);
        const std::uint8_t* p = rows[k] + j0;
        for (int i = 0; i < 8; ++i) a[i] = Step<Kind>(a[i], wk, Load8Bytes(p + 8 * i));
      }
      for (int i = 0; i < 8; ++i) _mm256_storeu_ps(out + 8 * i, a[i]);
    }
    for (std::size_t i = 0; i < kValueBlock; i += 8)
      Transpose8(block + i, columns + (j0 + i) * kLanes);
  }
}

// The same with 16 values per vector, where the processor has AVX-512: the
// vertical pass is most of the resample's work.
#define QV_AVX512 __attribute__((target("avx512f,avx2,fma")))
// GCC 12 warns about the deliberately undefined source operand inside its
// own AVX-512 conversion and broadcast intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

QV_AVX512 inline __m512 Load16Bytes(const std::uint8_t* p) {
  return _mm512_cvtepi32_ps(
      _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

template <TKernelKind Kind>
QV_AVX512 inline __m512 Step16(__m512 acc, __m512 weight, __m512 value) {
  if constexpr (Kind == TKernelKind::kDarkest) return _mm512_min_ps(acc, value);
  if constexpr (Kind == TKernelKind::kLightest) return _mm512_max_ps(acc, value);
  return _mm512_fmadd_ps(weight, value, acc);
}

template <TKernelKind Kind>
QV_AVX512 inline __m512 First16(__m512 weight, __m512 value) {
  if constexpr (Kind == TKernelKind::kDarkest || Kind == TKernelKind::kLightest) return value;
  return _mm512_mul_ps(weight, value);
}

template <TKernelKind Kind>
QV_AVX512 void VerticalAvx512(const TLaneTaps& taps, std::size_t values, float* columns,
                              float* block) {
  constexpr int kVectors = kValueBlock / 16;
  for (std::size_t j0 = 0; j0 < values; j0 += kValueBlock) {
    for (int lane = 0; lane < kLanes; ++lane) {
      float* out = block + lane * kValueBlock;
      const int count = taps.count[lane];
      if (count == 0) {
        std::memset(out, 0, kValueBlock * sizeof(float));
        continue;
      }
      const float* w = taps.weights[lane];
      const std::uint8_t* const* rows = taps.rows[lane];
      __m512 a[kVectors];
      {
        const __m512 wk = _mm512_set1_ps(w[0]);
        const std::uint8_t* p = rows[0] + j0;
        for (int i = 0; i < kVectors; ++i) a[i] = First16<Kind>(wk, Load16Bytes(p + 16 * i));
      }
      for (int k = 1; k < count; ++k) {
        const __m512 wk = _mm512_set1_ps(w[k]);
        const std::uint8_t* p = rows[k] + j0;
        for (int i = 0; i < kVectors; ++i) a[i] = Step16<Kind>(a[i], wk, Load16Bytes(p + 16 * i));
      }
      for (int i = 0; i < kVectors; ++i) _mm512_storeu_ps(out + 16 * i, a[i]);
    }
    for (std::size_t i = 0; i < kValueBlock; i += 8)
      Transpose8(block + i, columns + (j0 + i) * kLanes);
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Per output pixel: R, G and B of all eight rows as three vectors, then
// rounded, packed to bytes and laid out as one R G B pixel per lane.
template <TKernelKind Kind>
QV_AVX2 void HorizontalAvx2(const THorizontalTaps& taps, const float* columns,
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

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return have;
}
bool HaveAvx512() {
  static const bool have = HaveAvx2() && __builtin_cpu_supports("avx512f");
  return have;
}

#endif  // QV_HAVE_AVX2_KERNELS

std::atomic<TKernelSet> gKernelSet{TKernelSet::kWidest};

}  // namespace

void UseKernelSet(TKernelSet set) { gKernelSet.store(set); }

void VerticalLanes(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                   float* block) {
#ifdef QV_HAVE_AVX2_KERNELS
  const TKernelSet set = gKernelSet.load(std::memory_order_relaxed);
  if (set == TKernelSet::kWidest && HaveAvx512()) {
    switch (kind) {
      case TKernelKind::kDarkest:
        return VerticalAvx512<TKernelKind::kDarkest>(taps, values, columns, block);
      case TKernelKind::kLightest:
        return VerticalAvx512<TKernelKind::kLightest>(taps, values, columns, block);
      default:
        return VerticalAvx512<TKernelKind::kWeighted>(taps, values, columns, block);
    }
  }
  if (set != TKernelSet::kPortable && HaveAvx2()) {
    switch (kind) {
      case TKernelKind::kDarkest:
        return VerticalAvx2<TKernelKind::kDarkest>(taps, values, columns, block);
      case TKernelKind::kLightest:
        return VerticalAvx2<TKernelKind::kLightest>(taps, values, columns, block);
      default:
        return VerticalAvx2<TKernelKind::kWeighted>(taps, values, columns, block);
    }
  }
#endif
  (void)block;
  VerticalPortable(kind, taps, values, columns);
}

void HorizontalLanes(TKernelKind kind, const THorizontalTaps& taps, const float* columns,
                     std::uint8_t* const rows[kLanes], int rowCount) {
#ifdef QV_HAVE_AVX2_KERNELS
  if (gKernelSet.load(std::memory_order_relaxed) != TKernelSet::kPortable && HaveAvx2()) {
    switch (kind) {
      case TKernelKind::kDarkest:
        return HorizontalAvx2<TKernelKind::kDarkest>(taps, columns, rows, rowCount);
      case TKernelKind::kLightest:
        return HorizontalAvx2<TKernelKind::kLightest>(taps, columns, rows, rowCount);
      default:
        return HorizontalAvx2<TKernelKind::kWeighted>(taps, columns, rows, rowCount);
    }
  }
#endif
  HorizontalPortable(kind, taps, columns, rows, rowCount);
}

}  // namespace qv
