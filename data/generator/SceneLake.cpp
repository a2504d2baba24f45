// Snowy peaks at sunset above a dark forest shore, mirrored in a still lake
// that small ripples break up.
#include <algorithm>
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

RgbImage PaintLake(int width, int height) {
  const Frame f(width, height);
  constexpr float kShore = 0.64f;  // the water line
  const auto peaks =
      LineOf(f, [](float u) { return 0.58f - 0.52f * RidgedFbm1(u * 1.1f, 11u, 6); });
  const auto hills = LineOf(f, [](float u) {
    const float ground = kShore - 0.015f - 0.035f * Fbm1(u * 2.0f, 12u, 4);
    return TreeLine(u, ground, 0.035f, 45.0f, 13u);
  });
  const Rgb horizon = Hex(0xF4BC86);

  const auto sky = [&](float u, float v) {
    Rgb c = Gradient(
        {{0.00f, Hex(0x26325E)}, {0.20f, Hex(0x54568C)}, {0.40f, Hex(0xD58A85)}, {0.55f, horizon}},
        v);
    // Streaks of cloud lit from below by the sun that has just set.
    const float band = SmoothStep(0.04f, 0.14f, v) * (1 - SmoothStep(0.30f, 0.42f, v));
    const float d = Fbm2(u * 1.3f, v * 9.0f, 14u, 5) * band;
    const float cloud = SmoothStep(0.30f, 0.52f, d);
    const Rgb lit = Mix(Hex(0x6E4A78), Hex(0xFFB08A), SmoothStep(0.05f, 0.35f, v));
    return Mix(c, lit * (0.85f + 0.3f * d), cloud * 0.85f);
  };

  // Everything above the water: sky, peaks, forest.
  const auto land = [&](int x, float u, float v) {
    const size_t i = static_cast<size_t>(std::clamp(x, 0, f.width - 1));
    Rgb c = sky(u, v);
    const float peakTop = peaks[i];
    const float a = Cover(v, peakTop, f.pixel);
    if (a > 0) {
      // Snow on the heights and in streaks down the gullies, pink in the
      // evening light; blue-grey rock below, hazy at its foot.
      const float streak = Fbm2(u * 14.0f, v * 3.5f, 15u, 4);
      const float gully = Fbm2(u * 28.0f, v * 2.0f, 20u, 4);
      const float snowLine = 0.26f + 0.16f * streak;
      const float snow =
          (1 - SmoothStep(snowLine - 0.03f, snowLine + 0.03f, v)) *
          Clamp01(SmoothStep(0.32f, 0.5f, gully) + SmoothStep(0.03f, 0.0f, v - peakTop));
      Rgb rock = Mix(Hex(0x3F3A58), Hex(0x6A5E7C), Fbm2(u * 30.0f, v * 30.0f, 16u, 3));
      const Rgb snowColour = Mix(Hex(0xF6D7DA), Hex(0xB9A9C9), SmoothStep(0.4f, 0.7f, streak));
      rock = Mix(rock, snowColour, snow);
      rock = Mix(rock, horizon * 0.8f, SmoothStep(0.48f, kShore, v) * 0.55f);
      c = Mix(c, rock, a);
    }
    const float b = Cover(v, hills[i], f.pixel);
    if (b > 0) c = Mix(c, Hex(0x17272A) * (0.9f + 0.2f * Noise2(u * 80, v * 80, 17u)), b);
    return c;
  };

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    if (v < kShore) return land(x, u, v);
    // The mirror image, broken by ripples that grow toward the viewer.
    const float depth = v - kShore;
    const float ripple = (Noise2(u * 6.0f, v * 260.0f, 18u) - 0.5f) * (0.002f + 0.03f * depth);
    const float ru = u + ripple;
    const float rv = 2 * kShore - v;
    const int rx = static_cast<int>(std::floor(ru / f.pixel));
    Rgb c = land(rx, ru, rv) * 0.78f;
    c = Mix(c, Hex(0x1B2B46), 0.12f + 0.5f * SmoothStep(0.0f, 0.4f, depth));
    // Glints on the ripple crests.
    const float glint = SmoothStep(0.72f, 0.9f, Noise2(u * 30.0f, v * 500.0f, 19u));
    return c + horizon * (glint * 0.12f);
  });
}

}  // namespace qvgen
