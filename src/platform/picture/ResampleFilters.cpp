/*
 * Maps each resample filter to a kernel (kind, radius, weight function) and, for one axis, works
 * out which source samples each output sample reads and with what weights. KernelFor picks the
 * kernel; AxisWeights takes it with the source and destination lengths, widens its support by the
 * shrink ratio and fills first, count and weights per output sample. Only kWeighted kernels get
 * weights; the other kinds get source spans alone.
 */
#include "platform/picture/ResampleFilters.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Triangle(double t) {
  t = std::fabs(t);
  return t < 1 ? 1 - t : 0;
}
double Hermite(double t) {
  t = std::fabs(t);
  // Runs from 1 at t = 0 to 0 at t = 1 with zero slope at both ends; at t = 0.5 it gives (1 - 3) *
  // 0.25 + 1 = 0.5.
  return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
}
double Bell(double t) {
  t = std::fabs(t);
  if (t < 0.5) return 0.75 - t * t;
  if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
  return 0;
}
double BSpline(double t) {
  t = std::fabs(t);
  // The two pieces meet at t = 1, both giving 1/6; at t = 0 the value is 2/3.
  if (t < 1) return (0.5 * t - 1) * t * t + 2.0 / 3;
  if (t < 2) {
    t = 2 - t;
    return t * t * t / 6;
  }
  return 0;
}
// The cubic family of Mitchell and Netravali, with parameters B and C.
double Cubic(double t, double B, double C) {
  t = std::fabs(t);
  if (t < 1)
    return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6;
  if (t < 2)
    return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t +
            (8 * B + 24 * C)) /
           6;
  return 0;
}
double Mitchell(double t) { return Cubic(t, 1.0 / 3, 1.0 / 3); }
double CatmullRom(double t) { return Cubic(t, 0, 0.5); }
double Sinc(double x) {
  // Guards the 0 / 0 at the centre, where the limit is 1.
  if (x == 0) return 1;
  x *= kPi;
  return std::sin(x) / x;
}
double Lanczos3(double t) {
  t = std::fabs(t);
  return t < 3 ? Sinc(t) * Sinc(t / 3) : 0;
}

}  // namespace

TKernel KernelFor(TResampleFilter filter) {
  switch (filter) {
    case TResampleFilter::rfTriangle:
    case TResampleFilter::rfLinear:
    case TResampleFilter::rfFastLinear:
    case TResampleFilter::rfBilinear:
      return {TKernelKind::kWeighted, 1, Triangle};
    case TResampleFilter::rfHermite:
      return {TKernelKind::kWeighted, 1, Hermite};
    case TResampleFilter::rfBell:
      return {TKernelKind::kWeighted, 1.5, Bell};
    case TResampleFilter::rfBSpline:
      return {TKernelKind::kWeighted, 2, BSpline};
    case TResampleFilter::rfMitchell:
      return {TKernelKind::kWeighted, 2, Mitchell};
    case TResampleFilter::rfBicubic:
      return {TKernelKind::kWeighted, 2, CatmullRom};
    case TResampleFilter::rfLanczos3:
      return {TKernelKind::kWeighted, 3, Lanczos3};
    case TResampleFilter::rfProjectBW:
      return {TKernelKind::kDarkest, 0.5, nullptr};
    case TResampleFilter::rfProjectWB:
      return {TKernelKind::kLightest, 0.5, nullptr};
    case TResampleFilter::rfNone:
    case TResampleFilter::rfNearest:
    default:
      return {TKernelKind::kNearest, 0.5, nullptr};
  }
}

TAxisWeights AxisWeights(int srcLength, int dstLength, const TKernel& kernel) {
  TAxisWeights a;
  // Shrinking 1000 to 250 gives ratio 4, so widen is 4 and a triangle's support is 4 source
  // pixels; enlarging keeps widen at 1.
  const double ratio = static_cast<double>(srcLength) / dstLength;
  const double widen = std::max(1.0, ratio);
  const double support = kernel.radius * widen;
  a.first.resize(dstLength);
  a.count.resize(dstLength);
  if (kernel.kind != TKernelKind::kWeighted) {
    // One sample (nearest) or the box of source pixels the output pixel
    // covers (darkest / lightest); the weights are not used.
    int taps = 1;
    for (int i = 0; i < dstLength; ++i) {
      const double centre = (i + 0.5) * ratio;
      int lo, hi;
      // When enlarging, darkest and lightest also read one pixel, since no output pixel covers
      // more than one source pixel.
      if (kernel.kind == TKernelKind::kNearest || ratio <= 1) {
        lo = std::clamp(static_cast<int>(std::floor(centre)), 0, srcLength - 1);
        hi = lo + 1;
      } else {
        lo = std::clamp(static_cast<int>(std::floor(i * ratio)), 0, srcLength - 1);
        // With ratio 2.5, output pixel 1 covers floor(2.5) = 2 to ceil(5) = 5, so three taps; hi
        // is kept at least lo + 1.
        hi = std::clamp(static_cast<int>(std::ceil((i + 1) * ratio)), lo + 1, srcLength);
      }
      a.first[i] = lo;
      a.count[i] = hi - lo;
      taps = std::max(taps, hi - lo);
    }
    a.taps = taps;
    return a;
  }
  // Room for the full window of 2 * support plus one sample of rounding at each end; support 4
  // gives 10 taps.
  a.taps = static_cast<int>(std::ceil(support * 2)) + 2;
  a.weights.assign(static_cast<std::size_t>(dstLength) * a.taps, 0.0f);
  std::vector<double> w(a.taps);
  for (int i = 0; i < dstLength; ++i) {
    const double centre = (i + 0.5) * ratio;
    // At ratio 4 and support 4, output pixel 1 centres on 6 and scans source pixels 2 to 10.
    int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
    int hi = std::min(srcLength, static_cast<int>(std::ceil(centre + support)) + 1);
    double sum = 0;
    int n = 0;
    int first = -1;
    for (int j = lo; j < hi && n < a.taps; ++j) {
      // Dividing by widen stretches the kernel over the wider span when shrinking.
      double v = kernel.weight((j + 0.5 - centre) / widen);
      if (v == 0 && first < 0) continue;  // leading zeros are dropped
      if (first < 0) first = j;
      w[n++] = v;
      sum += v;
    }
    while (n > 1 && w[n - 1] == 0) --n;
    if (first < 0 || sum == 0) {
      // Cannot happen for these kernels; the nearest pixel is the fallback.
      first = std::clamp(static_cast<int>(centre), 0, srcLength - 1);
      n = 1;
      w[0] = sum = 1;
    }
    a.first[i] = first;
    a.count[i] = n;
    for (int k = 0; k < n; ++k)
      a.weights[static_cast<std::size_t>(i) * a.taps + k] = static_cast<float>(w[k] / sum);
  }
  return a;
}

}  // namespace qv
