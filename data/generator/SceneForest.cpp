// Forested hills in morning mist: rows of pines fading into a pale sky, a
// soft sun behind the haze, fog lying in every valley.
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

RgbImage PaintForest(int width, int height) {
  const Frame f(width, height);
  const Disc sun{f.Aspect() * 0.3f, 0.26f, 0.03f, Hex(0xFFF8E8), Hex(0xFFE7BC) * 0.5f, 0.22f};
  const Rgb fog = Hex(0xE9E2D2);

  constexpr int kLayers = 6;
  std::vector<float> tops[kLayers];
  Rgb colours[kLayers];
  float bases[kLayers];
  for (int k = 0; k < kLayers; ++k) {
    const float depth = static_cast<float>(k) / (kLayers - 1);
    const float base = 0.44f + 0.105f * static_cast<float>(k);
    const float amp = 0.1f + 0.035f * static_cast<float>(k);
    const float trees = 0.018f + 0.016f * static_cast<float>(k);
    const float density = 90.0f - 12.0f * static_cast<float>(k);
    const auto seed = 120u + static_cast<std::uint32_t>(k) * 3u;
    bases[k] = base;
    tops[k] = LineOf(f, [&](float u) {
      return TreeLine(u, base - amp * Fbm1(u * (1.6f - 0.15f * static_cast<float>(k)), seed, 4),
                      trees, density, seed + 1u);
    });
    colours[k] = Mix(Hex(0xA7B2AC), Hex(0x14231D), std::pow(depth, 0.7f));
  }

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    int first = kLayers - 1;
    while (first >= 0 && Cover(v, tops[first][static_cast<size_t>(x)], f.pixel) < 1) --first;
    Rgb c;
    if (first < 0) {
      c = Gradient({{0.0f, Hex(0x9FB1C2)}, {0.3f, Hex(0xD3D3CB)}, {0.5f, Hex(0xF0E4CC)}}, v);
      c = AddGlow(c, sun, u, v);
      c = Mix(c, sun.colour, DiscCover(sun, u, v, f.pixel) * 0.85f);
      first = 0;
    }
    for (int k = first; k < kLayers; ++k) {
      const float a = Cover(v, tops[k][static_cast<size_t>(x)], f.pixel);
      if (a <= 0) continue;
      const float depth = static_cast<float>(k) / (kLayers - 1);
      // Fog lies level in each valley and thins toward the near hills.
      const float mist =
          SmoothStep(bases[k] - 0.08f, bases[k] + 0.05f, v) * (0.75f - 0.35f * depth);
      // Drifting wisps break up the fog's edge.
      const float wisp = Fbm2(u * 3.0f, v * 14.0f, 140u + k, 4);
      c = Mix(c, Mix(colours[k], fog, Clamp01(mist * (0.7f + 0.6f * wisp))), a);
    }
    return c;
  });
}

}  // namespace qvgen
