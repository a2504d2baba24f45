// A sandy bay by day: cumulus clouds in a blue sky, green headlands on the
// horizon, the sea turning from deep blue to turquoise over the sand, and a
// line of surf along the beach.
#include <algorithm>
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

RgbImage PaintCoast(int width, int height) {
  const Frame f(width, height);
  constexpr float kHorizon = 0.5f;
  // Headlands rise from the sea where a slow noise says so.
  const auto headlands = LineOf(f, [](float u) {
    const float where = SmoothStep(0.5f, 0.62f, Fbm1(u * 0.45f, 60u, 3));
    return kHorizon + 0.004f - where * (0.03f + 0.09f * Fbm1(u * 2.5f, 61u, 4));
  });
  const auto shore = LineOf(f, [](float u) { return 0.8f + 0.05f * Fbm1(u * 0.9f, 62u, 4); });

  const auto sky = [&](float u, float v) {
    const Rgb c =
        Gradient({{0.00f, Hex(0x2A66B0)}, {0.30f, Hex(0x68A2DA)}, {kHorizon, Hex(0xC6DDEE)}}, v);
    // Cumulus: a thresholded cloud field, lit from above.
    const float band = SmoothStep(-0.05f, 0.22f, v) * (1 - SmoothStep(0.28f, 0.46f, v));
    const float d = Fbm2(u * 2.2f, v * 5.0f, 63u, 5) * band;
    const float cloud = SmoothStep(0.34f, 0.46f, d);
    if (cloud <= 0) return c;
    const float below = Fbm2(u * 2.2f, (v + 0.025f) * 5.0f, 63u, 5) * band;
    const float shade = Clamp01(0.75f + (below - d) * 6.0f);
    const Rgb cloudColour = Mix(Hex(0x98A6BD), Hex(0xFDFDFB), shade);
    return Mix(c, cloudColour, cloud);
  };

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    const size_t i = static_cast<size_t>(x);
    if (v < kHorizon + 0.004f || v < headlands[i] + f.pixel) {
      Rgb c = sky(u, v);
      const float a = Cover(v, headlands[i], f.pixel);
      if (a > 0) {
        // Grass on top, pale rock toward the water, all softened by distance.
        const float cliff = SmoothStep(0.012f, 0.05f, v - headlands[i]);
        Rgb land = Mix(Hex(0x5E7F5A), Hex(0xA9998A), cliff);
        land = Mix(land * (0.9f + 0.2f * Fbm2(u * 60, v * 60, 64u, 3)), Hex(0xC6DDEE), 0.35f);
        c = Mix(c, land, a);
      }
      return c;
    }
    const float edge = shore[i];
    if (v < edge) {
      // Water, seen ever flatter toward the horizon: waves shrink with distance.
      const float near = (v - kHorizon) / (edge - kHorizon);
      Rgb sea =
          Gradient({{0.0f, Hex(0x23557F)}, {0.55f, Hex(0x2A7F93)}, {1.0f, Hex(0x5CC3B8)}}, near);
      const float dist = 1.0f / (v - kHorizon + 0.01f);
      const float wave = Fbm2(u * dist * 0.6f, dist * 1.5f, 65u, 4);
      sea = sea * (0.88f + 0.25f * wave);
      sea = sea + Hex(0xFFFFFF) * (SmoothStep(0.68f, 0.8f, wave) * 0.25f * (1 - near));
      // Surf: foam in bands just before the sand.
      const float toShore = edge - v;
      const float foam = (1 - SmoothStep(0.0f, 0.025f, toShore)) *
                         SmoothStep(0.35f, 0.6f, Fbm2(u * 25.0f, v * 80.0f, 66u, 3));
      const float line =
          std::max(0.0f, 1 - std::fabs(toShore - 0.045f - 0.01f * Noise1(u * 8, 67u)) / 0.004f) *
          SmoothStep(0.3f, 0.6f, Noise1(u * 12.0f, 68u));
      return Mix(sea, Hex(0xF4F8F6), std::max(foam, line * 0.8f));
    }
    // Sand: wet and darker at the water's edge, dry and pale up the beach.
    const float dry = SmoothStep(0.0f, 0.05f, v - edge);
    Rgb sand = Mix(Hex(0xB39C78), Hex(0xE7D5AC), dry);
    sand = sand * (0.95f + 0.1f * Fbm2(u * 120.0f, v * 160.0f, 69u, 3));
    return sand;
  });
}

}  // namespace qvgen
