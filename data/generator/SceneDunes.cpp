// Desert dunes under a low sun: sharp crests, bright windward slopes and
// deep red shadows on the lee side, paler with distance.
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

namespace {

// One dune across [0, 1): a long convex rise to the crest, a steep slip face.
float DuneShape(float t) {
  constexpr float crest = 0.72f;
  if (t < crest) return std::sin(t / crest * 1.5707964f);
  return std::pow(1 - (t - crest) / (1 - crest), 1.4f);
}

}  // namespace

RgbImage PaintDunes(int width, int height) {
  const Frame f(width, height);
  const Disc sun{f.Aspect() * 0.72f, 0.44f, 0.038f, Hex(0xFFF3D2), Hex(0xFF9A4D) * 0.75f, 0.13f};

  constexpr int kLayers = 5;
  std::vector<float> tops[kLayers];
  std::vector<float> slopes[kLayers];
  for (int k = 0; k < kLayers; ++k) {
    const float base = 0.56f + 0.1f * static_cast<float>(k);
    const float amp = 0.06f + 0.045f * static_cast<float>(k);
    const float freq = 1.3f - 0.2f * static_cast<float>(k);
    const auto seed = 40u + static_cast<std::uint32_t>(k);
    tops[k] = LineOf(f, [&](float u) {
      const float t = u * freq + 1.6f * Fbm1(u * 0.6f, seed, 3);
      const float cell = std::floor(t);
      const float size = 0.5f + 0.5f * Hash01(static_cast<std::int32_t>(cell), 0, seed);
      return base - amp * size * DuneShape(t - cell) - 0.02f * Fbm1(u * 3.0f, seed + 9u, 3);
    });
    // dtop/du per column: which way the sand faces.
    slopes[k].resize(tops[k].size());
    for (size_t x = 0; x < tops[k].size(); ++x) {
      const size_t l = x > 0 ? x - 1 : x, r = x + 1 < tops[k].size() ? x + 1 : x;
      slopes[k][x] = r > l ? (tops[k][r] - tops[k][l]) / (static_cast<float>(r - l) * f.pixel) : 0;
    }
  }
  const Rgb haze = Hex(0xF3C592);

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    int first = kLayers - 1;
    while (first >= 0 && Cover(v, tops[first][static_cast<size_t>(x)], f.pixel) < 1) --first;
    Rgb c;
    if (first < 0) {
      c = Gradient({{0.00f, Hex(0x2F4C80)},
                    {0.25f, Hex(0x7D9BC0)},
                    {0.42f, Hex(0xE8B68A)},
                    {0.56f, Hex(0xF8D39C)}},
                   v);
      c = AddGlow(c, sun, u, v);
      c = Mix(c, sun.colour, DiscCover(sun, u, v, f.pixel));
      first = 0;
    }
    // Faces turned toward the sun are lit; the sun stands to the right of
    // most of the picture, so faces falling to the right catch the light.
    const float toward = std::tanh((sun.u - u) * 4.0f);
    for (int k = first; k < kLayers; ++k) {
      const float top = tops[k][static_cast<size_t>(x)];
      const float a = Cover(v, top, f.pixel);
      if (a <= 0) continue;
      const float depth = static_cast<float>(k) / (kLayers - 1);
      // The facing shows most just below the crest; lower down the slopes
      // blend into the body of the dune.
      const float light = SmoothStep(-0.3f, 0.3f, slopes[k][static_cast<size_t>(x)] * toward);
      const float reach = SmoothStep(0.0f, 0.05f + 0.1f * depth, v - top);
      Rgb sand = Mix(Mix(Hex(0x8E3C22), Hex(0xF09A52), light), Hex(0xC8693A), reach * 0.6f);
      // Wind ripples on the near dunes, and a darker foot to each dune.
      const float ripple = std::sin(u * 700.0f + 30.0f * Noise1(u * 4.0f, 50u) + v * 900.0f);
      sand = sand * (1 + 0.035f * depth * ripple) * (1 - 0.18f * SmoothStep(0.0f, 0.12f, v - top));
      sand = Mix(sand, haze, 0.55f * (1 - depth));
      c = Mix(c, sand, a);
    }
    return c;
  });
}

}  // namespace qvgen
