// Engine internals: the resampling kernels and, for one axis, which source
// samples each output sample takes and with what weights.
#pragma once
#include <vector>

#include "platform/picture/ImageEnProc.h"

namespace qv {

enum class TKernelKind { kWeighted, kNearest, kDarkest, kLightest };

struct TKernel {
  TKernelKind kind;
  double radius;             // support at scale 1, in source pixels
  double (*weight)(double);  // for kWeighted
};
TKernel KernelFor(TResampleFilter filter);

// Output sample i reads source samples first[i] .. first[i] + count[i] - 1
// with weights[i * taps ..], which sum to 1. Source pixel j covers
// [j, j + 1); output pixel i's centre maps to (i + 0.5) * src / dst. When
// shrinking, the kernel is widened by src / dst so that every source pixel
// contributes (no aliasing); samples outside the source are left out and the
// rest renormalised.
struct TAxisWeights {
  int taps = 0;
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;
};
TAxisWeights AxisWeights(int srcLength, int dstLength, const TKernel& kernel);

}  // namespace qv
