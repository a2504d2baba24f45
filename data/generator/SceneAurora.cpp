// Northern lights over a forest lake: green curtains fringed with violet,
// the Milky Way among many stars, dark pines, and all of it mirrored in the
// still water.
#include <algorithm>
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

RgbImage PaintAurora(int width, int height) {
  const Frame f(width, height);
  constexpr float kWater = 0.74f;
  const float aspect = f.Aspect();
  const auto farHills = LineOf(f, [](float u) {
    return TreeLine(u, kWater - 0.02f - 0.07f * Fbm1(u * 1.2f, 80u, 4), 0.025f, 70.0f, 81u);
  });
  const auto nearHills = LineOf(f, [](float u) {
    const float rise = SmoothStep(0.45f, 0.8f, Fbm1(u * 0.5f, 82u, 3));
    return TreeLine(u, kWater + 0.002f - 0.1f * rise * Fbm1(u * 2.0f, 83u, 3),
                    0.05f * rise + 0.001f, 32.0f, 84u);
  });
  // Curtains: where they hang, how bright, and the lower edge of each fold.
  const auto edge = LineOf(f, [](float u) { return 0.53f + 0.12f * Fbm1(u * 1.4f, 85u, 4); });
  const auto power =
      LineOf(f, [](float u) { return SmoothStep(0.38f, 0.66f, Fbm1(u * 0.7f + 3, 86u, 4)); });

  const auto sky = [&](int x, float u, float v) {
    const size_t i = static_cast<size_t>(std::clamp(x, 0, f.width - 1));
    Rgb c = Gradient({{0.0f, Hex(0x02030A)}, {0.45f, Hex(0x061327)}, {kWater, Hex(0x0E2A3A)}}, v);
    // The Milky Way, a hazy band slanting across the sky.
    const float across = v - (0.08f + 0.3f * u / std::max(aspect, 1.0f));
    const float band = std::exp(-across * across / 0.006f);
    c = c + Hex(0x8E9CC4) * (0.16f * band * Fbm2(u * 6.0f, v * 6.0f, 87u, 5));
    float stars = StarLight(u, v, f.pixel, 0.5f, 88u);
    if (band > 0.02f) stars += band * StarLight(u, v, f.pixel, 0.9f, 89u) * 0.6f;
    c = c + Hex(0xEAF0FF) * (stars * (1 - SmoothStep(0.5f, kWater, v) * 0.7f));
    // The curtains: bright at their lower edge, fading upward, in rays.
    const float h = edge[i] - v;
    if (power[i] > 0) {
      const float rays = 0.55f + 0.45f * Noise1(u * 150.0f + 20.0f * Fbm1(u * 2.0f, 90u, 2), 91u);
      const float glow = h >= 0 ? std::exp(-h / 0.13f) * SmoothStep(0.0f, 0.012f, h + 0.004f)
                                : std::exp(h / 0.006f);
      const Rgb tint = Mix(Hex(0x3DFFA0), Hex(0xA45CFF), SmoothStep(0.06f, 0.28f, h));
      c = c + tint * (0.8f * glow * rays * power[i]);
    }
    return c;
  };

  const auto land = [&](int x, float u, float v) {
    const size_t i = static_cast<size_t>(std::clamp(x, 0, f.width - 1));
    Rgb c = sky(x, u, v);
    c = Mix(c, Hex(0x0A1A22), Cover(v, farHills[i], f.pixel));
    return Mix(c, Hex(0x03080B), Cover(v, nearHills[i], f.pixel));
  };

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    if (v < kWater) return land(x, u, v);
    const float depth = v - kWater;
    const float ripple = (Noise2(u * 5.0f, v * 300.0f, 92u) - 0.5f) * (0.001f + 0.012f * depth);
    const float ru = u + ripple;
    const int rx = static_cast<int>(std::floor(ru / f.pixel));
    const Rgb c = land(rx, ru, 2 * kWater - v) * 0.72f;
    return Mix(c, Hex(0x02060B), 0.15f + 0.4f * SmoothStep(0.0f, 0.26f, depth));
  });
}

}  // namespace qvgen
