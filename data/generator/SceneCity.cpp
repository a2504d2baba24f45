// A city skyline at night across a harbour: a moon and stars above, lit
// windows in the towers, and their lights drawn out into streaks on the water.
#include <algorithm>
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

namespace {

constexpr float kWater = 0.80f;  // the quay line

struct Building {
  float u0, u1, top;
  int style;  // 0 flat roof, 1 stepped top, 2 mast with a red light
  float lit;  // share of windows lit
  std::uint32_t seed;
};

// Buildings side by side along the whole width, each row its own seed.
std::vector<Building> Skyline(float aspect, float minHeight, float maxHeight, std::uint32_t seed) {
  std::vector<Building> row;
  float u = -0.05f;
  for (std::int32_t i = 0; u < aspect + 0.05f; ++i) {
    const float w = 0.025f + 0.055f * Hash01(i, 0, seed);
    const float h = minHeight + (maxHeight - minHeight) * std::pow(Hash01(i, 1, seed), 1.6f);
    const int style = Hash01(i, 2, seed) < 0.7f ? 0 : (Hash01(i, 3, seed) < 0.5f ? 1 : 2);
    row.push_back({u, u + w, kWater - h, style, 0.15f + 0.5f * Hash01(i, 4, seed),
                   seed * 7919u + static_cast<std::uint32_t>(i)});
    u += w + 0.004f * Hash01(i, 5, seed);
  }
  return row;
}

// Index of the building over each column, -1 where there is none.
std::vector<int> ColumnIndex(const Frame& f, const std::vector<Building>& row) {
  std::vector<int> index(static_cast<size_t>(f.width), -1);
  size_t b = 0;
  for (int x = 0; x < f.width; ++x) {
    const float u = f.U(x);
    while (b < row.size() && row[b].u1 <= u) ++b;
    if (b < row.size() && row[b].u0 <= u) index[static_cast<size_t>(x)] = static_cast<int>(b);
  }
  return index;
}

float RoofAt(const Building& b, float u) {
  const float t = (u - b.u0) / (b.u1 - b.u0);
  if (b.style == 1 && t > 0.2f && t < 0.8f) return b.top - 0.035f;
  return b.top;
}

// The building's facade with its windows; alpha in cover.
Rgb Facade(const Building& b, float u, float v, float pixel, Rgb wall, float glow, float& cover) {
  cover = Cover(v, RoofAt(b, u), pixel);
  const float mastU = (b.u0 + b.u1) * 0.5f;
  if (b.style == 2 && std::fabs(u - mastU) < pixel * 0.9f && v > b.top - 0.07f && v < b.top) {
    cover = 1;
    if (v < b.top - 0.065f) return Hex(0xFF3A2E);  // the warning light
    return wall;
  }
  if (cover <= 0) return wall;
  const float lu = (u - b.u0) / 0.0105f, lv = (v - RoofAt(b, u)) / 0.0145f;
  const auto col = static_cast<std::int32_t>(std::floor(lu));
  const auto row = static_cast<std::int32_t>(std::floor(lv));
  const float fu = lu - static_cast<float>(col), fv = lv - static_cast<float>(row);
  const bool inside = u > b.u0 + 0.004f && u < b.u1 - 0.004f && row >= 1;
  if (!inside || fu < 0.25f || fu > 0.75f || fv < 0.3f || fv > 0.8f) return wall;
  const float h = Hash01(col, row, b.seed);
  if (h > b.lit) return wall * 1.35f;
  const Rgb warm = Hex(0xFFD27A), cool = Hex(0xCFE0FF);
  return Mix(warm, cool, Hash01(col, row, b.seed + 1) < 0.2f ? 1.0f : 0.0f) *
         (glow * (0.6f + 0.4f * Hash01(col, row, b.seed + 2)));
}

}  // namespace

RgbImage PaintCity(int width, int height) {
  const Frame f(width, height);
  const Disc moon{f.Aspect() * 0.22f, 0.2f, 0.032f, Hex(0xF3EEDA), Hex(0x34466F) * 0.7f, 0.09f};
  const auto far = Skyline(f.Aspect(), 0.06f, 0.22f, 21u);
  const auto near = Skyline(f.Aspect(), 0.04f, 0.40f, 22u);
  const auto farIndex = ColumnIndex(f, far), nearIndex = ColumnIndex(f, near);

  const auto land = [&](int x, float u, float v) {
    const size_t i = static_cast<size_t>(std::clamp(x, 0, f.width - 1));
    Rgb c = Gradient({{0.00f, Hex(0x03050E)},
                      {0.40f, Hex(0x0C1733)},
                      {0.68f, Hex(0x27284A)},
                      {kWater, Hex(0x5A3C58)}},
                     v);
    c = c +
        Hex(0xE6ECFF) * (StarLight(u, v, f.pixel, 0.28f, 23u) * (1 - SmoothStep(0.3f, 0.6f, v)));
    c = AddGlow(c, moon, u, v);
    // The moon's seas: a darker mottling.
    const Rgb moonFace = moon.colour * (0.82f + 0.18f * Fbm2(u * 90.0f, v * 90.0f, 24u, 3));
    c = Mix(c, moonFace, DiscCover(moon, u, v, f.pixel));
    float cover = 0;
    if (farIndex[i] >= 0) {
      const Rgb facade =
          Facade(far[static_cast<size_t>(farIndex[i])], u, v, f.pixel, Hex(0x1D2140), 0.55f, cover);
      c = Mix(c, facade, cover);
    }
    if (nearIndex[i] >= 0) {
      const Rgb facade = Facade(near[static_cast<size_t>(nearIndex[i])], u, v, f.pixel,
                                Hex(0x0A0C17), 1.0f, cover);
      c = Mix(c, facade, cover);
    }
    return c;
  };

  return Paint(f, [&](int x, int y) {
    const float u = f.U(x), v = f.V(y);
    if (v < kWater) return land(x, u, v);
    // The quay edge, then the water: lights stretch into long wavering
    // streaks, which small ripples sideways and a blur upward give.
    if (v < kWater + 0.006f) return Hex(0x07080E);
    const float depth = v - kWater;
    const float ripple = (Noise2(u * 4.0f, v * 220.0f, 25u) - 0.5f) * (0.004f + 0.02f * depth);
    const float stretch = (Noise2(u * 40.0f, v * 90.0f, 26u) - 0.5f) * 0.03f;
    const float ru = u + ripple;
    const float rv = std::max(0.0f, kWater - depth * 0.9f + stretch * depth * 8.0f);
    const int rx = static_cast<int>(std::floor(ru / f.pixel));
    const Rgb c = land(rx, ru, std::min(rv, kWater - f.pixel));
    return Mix(c * 0.7f, Hex(0x04060D), 0.25f + 0.35f * SmoothStep(0.0f, 0.2f, depth));
  });
}

}  // namespace qvgen
