// Layered mountain ridges at dawn: each ridge further away is paler and
// bluer, and mist gathers in the valleys between them.
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

RgbImage PaintMountains(int width, int height) {
  const Frame f(width, height);
  const Disc sun{f.Aspect() * 0.62f, 0.40f, 0.026f, Hex(0xFFF6DF), Hex(0xFFB978) * 0.55f, 0.10f};
  const auto sky = [&](float u, float v) {
    const Rgb base = Gradient({{0.00f, Hex(0x1C2B5A)},
                               {0.18f, Hex(0x3B4C85)},
                               {0.34f, Hex(0xA486AE)},
                               {0.46f, Hex(0xF0AE8E)},
                               {0.56f, Hex(0xFFD7A6)}},
                              v);
    return AddGlow(base, sun, u, v);
  };
  const Rgb haze = Hex(0xF6C9A6);

  constexpr int kLayers = 6;
  std::vector<float> tops[kLayers];
  Rgb colours[kLayers];
  float bases[kLayers];
  for (int k = 0; k < kLayers; ++k) {
    const float depth = static_cast<float>(k) / (kLayers - 1);  // 0 far, 1 near
    const float base = 0.47f + 0.095f * static_cast<float>(k);
    bases[k] = base;
    const float amp = 0.17f - 0.012f * static_cast<float>(k);
    const float freq = 2.4f - 0.28f * static_cast<float>(k);
    const auto seed = 100u + static_cast<std::uint32_t>(k);
    tops[k] = LineOf(f, [&](float u) {
      return base - amp * RidgedFbm1(u * freq + static_cast<float>(k) * 7.3f, seed, 6);
    });
    colours[k] = Mix(Mix(haze, Hex(0x7D6F9E), 0.55f), Hex(0x161733), std::pow(depth, 0.75f));
  }

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    // Start from the nearest ridge that covers the pixel fully.
    int first = kLayers - 1;
    while (first >= 0 && Cover(v, tops[first][static_cast<size_t>(x)], f.pixel) < 1) --first;
    Rgb c;
    if (first < 0) {
      c = sky(u, v);
      c = Mix(c, sun.colour, DiscCover(sun, u, v, f.pixel));
      first = 0;
    }
    for (int k = first; k < kLayers; ++k) {
      const float top = tops[k][static_cast<size_t>(x)];
      const float a = Cover(v, top, f.pixel);
      if (a <= 0) continue;
      const float depth = static_cast<float>(k) / (kLayers - 1);
      // Mist lies level in the valley below each ridge, thinner near by.
      const float mist = SmoothStep(bases[k] - 0.07f, bases[k] + 0.03f, v) * (0.6f - 0.3f * depth);
      Rgb layer = Mix(colours[k], haze, mist);
      // A faint texture of slopes and trees.
      layer = layer * (0.96f + 0.08f * Fbm2(u * 60.0f, v * 60.0f, 300u + k, 3));
      c = Mix(c, layer, a);
    }
    return c;
  });
}

}  // namespace qvgen
