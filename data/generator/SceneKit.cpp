/*
 * Implements the kit's colour, noise and drawing helpers, all deterministic and without shared
 * state. Hash01 underlies everything random: Noise1 and Noise2 interpolate its lattice values,
 * Fbm1, Fbm2 and RidgedFbm1 sum those noises over octaves, and StarLight and TreeLine draw their
 * placements from it with their own seeds and coordinates. LineOf samples a layer's top once per
 * column, and the per-pixel callback given to Paint then compares v against those tops. Paint
 * turns each float colour into dithered 8-bit bytes.
 */
#include "SceneKit.h"

#include <algorithm>
#include <cmath>

namespace qvgen::kit {

// Edges may be given in reverse: SmoothStep(0.03, 0, x) is 1 for x <= 0 and falls to 0 at x =
// 0.03.
float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Each byte is divided by 255, so 0xFF8000 gives (1, about 0.502, 0).
Rgb Hex(std::uint32_t rrggbb) {
  return {static_cast<float>((rrggbb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rrggbb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rrggbb & 0xFF) / 255.0f};
}

namespace {

// Xor-shifts and odd multipliers scramble the bits, so neighbouring inputs give unrelated outputs.
std::uint32_t Mix32(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Floor that stays exact for the coordinates the scenes use.
std::int32_t FloorInt(float x) { return static_cast<std::int32_t>(std::floor(x)); }

float Fade(float t) { return t * t * (3 - 2 * t); }

}  // namespace

// y is mixed with the seed first, then combined with the scaled x. The top 24 bits over 2^24 give
// at most 16777215/16777216, just under 1.
float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  const std::uint32_t h = Mix32(static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
                                Mix32(static_cast<std::uint32_t>(y) * 0x85EBCA77u ^ seed));
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float Noise1(float x, std::uint32_t seed) {
  // FloorInt rounds toward minus infinity, so x = -0.3 uses lattice points -1 and 0.
  const std::int32_t i = FloorInt(x);
  const float t = Fade(x - static_cast<float>(i));
  const float a = Hash01(i, 0, seed), b = Hash01(i + 1, 0, seed);
  return a + (b - a) * t;
}

// Bilinear blend of the four corner hashes with faded weights, so there are no creases at cell
// edges.
float Noise2(float x, float y, std::uint32_t seed) {
  const std::int32_t i = FloorInt(x), j = FloorInt(y);
  const float tx = Fade(x - static_cast<float>(i)), ty = Fade(y - static_cast<float>(j));
  const float a = Hash01(i, j, seed), b = Hash01(i + 1, j, seed);
  const float c = Hash01(i, j + 1, seed), d = Hash01(i + 1, j + 1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float Fbm1(float x, std::uint32_t seed, int octaves) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += Noise1(x, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
    total += weight;
    x = x * 2.03f + 17.1f;
    weight *= 0.5f;
  }
  return sum / total;
}

float Fbm2(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += Noise2(x, y, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
    total += weight;
    x = x * 2.03f + 17.1f;
    y = y * 2.07f + 5.3f;
    weight *= 0.5f;
  }
  return sum / total;
}

// 1 - |2n - 1| peaks where the noise is 0.5, and squaring sharpens those crests. The weights decay
// by 0.45 rather than 0.5.
float RidgedFbm1(float x, std::uint32_t seed, int octaves) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    const float n =
        1.0f - std::fabs(Noise1(x, seed + static_cast<std::uint32_t>(o) * 131u) * 2 - 1);
    sum += n * n * weight;
    total += weight;
    x = x * 2.11f + 3.7f;
    weight *= 0.45f;
  }
  return sum / total;
}

// t before the first stop or after the last clamps to that stop's colour. With stops at 0 and 0.3,
// t = 0.15 mixes them half and half.
Rgb Gradient(std::initializer_list<Stop> stops, float t) {
  const Stop* s = stops.begin();
  if (t <= s->at) return s->colour;
  for (const Stop* n = s + 1; n != stops.end(); ++s, ++n)
    if (t <= n->at) return Mix(s->colour, n->colour, SmoothStep(s->at, n->at, t));
  return (stops.end() - 1)->colour;
}

float StarLight(float u, float v, float pixel, float density, std::uint32_t seed) {
  // Cells about 12 pixels across at 600 rows, fewer at larger sizes, so the
  // sky keeps the same stars whatever the size.
  constexpr float cell = 0.02f;
  const std::int32_t ci = FloorInt(u / cell), cj = FloorInt(v / cell);
  float light = 0;
  // The 3 x 3 neighbourhood lets a star near a cell edge still light pixels in the next cell.
  for (std::int32_t j = cj - 1; j <= cj + 1; ++j) {
    for (std::int32_t i = ci - 1; i <= ci + 1; ++i) {
      if (Hash01(i, j, seed) > density) continue;
      const float su = (static_cast<float>(i) + Hash01(i, j, seed + 1)) * cell;
      const float sv = (static_cast<float>(j) + Hash01(i, j, seed + 2)) * cell;
      // Cubing the hash makes most stars dim and few bright.
      const float brightness = std::pow(Hash01(i, j, seed + 3), 3.0f);
      // A star is a point of light about 1.2 pixels wide, at least 0.6
      // thousandths of the height for the brightest ones.
      const float size = std::max(pixel * 0.8f, 0.0006f * (0.5f + brightness));
      const float du = (u - su) / size, dv = (v - sv) / size;
      const float d2 = du * du + dv * dv;
      // Beyond d2 = 12, exp(-12) is about 6e-6, so those terms are skipped.
      if (d2 < 12) light += (0.25f + 0.9f * brightness) * std::exp(-d2);
    }
  }
  return light;
}

Rgb AddGlow(Rgb sky, const Disc& disc, float u, float v) {
  const float du = u - disc.u, dv = v - disc.v;
  const float d = std::sqrt(du * du + dv * dv);
  // Inside the disc the glow is full. At one glowReach past the rim, glow squared is e^-2, about
  // 0.135.
  const float glow = std::exp(-std::max(0.0f, d - disc.radius) / disc.glowReach);
  return sky + disc.glow * (glow * glow);
}

float DiscCover(const Disc& disc, float u, float v, float pixel) {
  const float du = u - disc.u, dv = v - disc.v;
  // Coverage ramps over one pixel centred on the rim, where it is 0.5.
  return Clamp01((disc.radius - std::sqrt(du * du + dv * dv)) / pixel + 0.5f);
}

std::vector<float> LineOf(const Frame& frame, const std::function<float(float u)>& top) {
  std::vector<float> line(static_cast<size_t>(frame.width));
  for (int x = 0; x < frame.width; ++x) line[static_cast<size_t>(x)] = top(frame.U(x));
  return line;
}

float TreeLine(float u, float ground, float treeHeight, float density, std::uint32_t seed) {
  // Each slot of width 1/density may hold one pine; its height and place vary.
  const float slot = u * density;
  const std::int32_t i = FloorInt(slot);
  float top = ground;
  // Trees centred up to two slots away may still reach this slot, so five slots are checked. The
  // min keeps the highest tree, since v runs downward.
  for (std::int32_t k = i - 2; k <= i + 2; ++k) {
    if (Hash01(k, 7, seed) < 0.18f) continue;  // a gap in the forest
    const float centre = static_cast<float>(k) + 0.5f + (Hash01(k, 1, seed) - 0.5f) * 0.6f;
    const float h = treeHeight * (0.55f + 0.6f * Hash01(k, 2, seed));
    // For example, treeHeight 0.035, density 45 and hashes of 0.5 give h ≈ 0.0298 and halfWidth ≈
    // 0.43 slots.
    const float halfWidth = 0.32f * h * density * (0.8f + 0.4f * Hash01(k, 3, seed));
    const float d = std::fabs(slot - centre) / halfWidth;
    if (d >= 1) continue;
    // A narrow crown on a wider base, with a ragged edge of branches.
    const float ragged = 0.06f * std::sin(d * 40.0f + static_cast<float>(k));
    top = std::min(top, ground - h * (1 - std::pow(d, 0.8f)) * (1 + ragged));
  }
  return top;
}

RgbImage Paint(const Frame& frame, const std::function<Rgb(int x, int y)>& paint) {
  RgbImage image(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* out = image.row(y);
    for (int x = 0; x < frame.width; ++x) {
      const Rgb c = paint(x, y);
      // Half a step of noise keeps smooth skies free of bands.
      const float dither = Hash01(x, y, 0xD17u) - 0.5f;
      for (float channel : {c.r, c.g, c.b})
        *out++ =
            static_cast<std::uint8_t>(std::clamp(channel * 255.0f + 0.5f + dither, 0.0f, 255.0f));
    }
  }
  return image;
}

}  // namespace qvgen::kit
