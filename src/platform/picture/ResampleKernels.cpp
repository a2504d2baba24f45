// The resample's inner loops: portable ones here, and on x86-64 the same
// loops with AVX2 and FMA (the vertical one also with AVX-512) from their own
// files (ResampleVectorLoops.h), chosen when the processor has them. All sum
// in single precision in the same order; they differ only where a fused
// multiply-add rounds once instead of twice.
#include "platform/picture/ResampleKernels.h"
#include "platform/picture/ResampleVectorLoops.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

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

#ifdef QV_HAVE_VECTOR_LOOPS

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return have;
}
bool HaveAvx512() {
  static const bool have = HaveAvx2() && __builtin_cpu_supports("avx512f");
  return have;
}

#endif  // QV_HAVE_VECTOR_LOOPS

std::atomic<TKernelSet> gKernelSet{TKernelSet::kWidest};

}  // namespace

void UseKernelSet(TKernelSet set) { gKernelSet.store(set); }

void VerticalLanes(TKernelKind kind, const TLaneTaps& taps, std::size_t values, float* columns,
                   float* block) {
#ifdef QV_HAVE_VECTOR_LOOPS
  const TKernelSet set = gKernelSet.load(std::memory_order_relaxed);
  if (set == TKernelSet::kWidest && HaveAvx512())
    return VerticalAvx512(kind, taps, values, columns, block);
  if (set != TKernelSet::kPortable && HaveAvx2())
    return VerticalAvx2(kind, taps, values, columns, block);
#endif
  (void)block;
  VerticalPortable(kind, taps, values, columns);
}

void HorizontalLanes(TKernelKind kind, const THorizontalTaps& taps, const float* columns,
                     std::uint8_t* const rows[kLanes], int rowCount) {
#ifdef QV_HAVE_VECTOR_LOOPS
  if (gKernelSet.load(std::memory_order_relaxed) != TKernelSet::kPortable && HaveAvx2())
    return HorizontalAvx2(kind, taps, columns, rows, rowCount);
#endif
  HorizontalPortable(kind, taps, columns, rows, rowCount);
}

}  // namespace qv
