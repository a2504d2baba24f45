// The painter's kit shared by the scenes: colours, deterministic noise, sky
// gradients, stars, sun and moon discs, ridge lines, and the dithered store
// into a picture. Coordinates: u runs right and v down, both measured in
// picture heights (v = 0 top, 1 bottom), so a wider picture shows more of the
// same landscape instead of a stretched one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "RgbImage.h"

namespace qvgen::kit {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline float Clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b + a * -1.0f) * t; }
// 0 below e0, 1 above e1, a smooth step between.
float SmoothStep(float e0, float e1, float x);
// A colour from 0xRRGGBB.
Rgb Hex(std::uint32_t rrggbb);

// Hashes to [0, 1): the same arguments always give the same number.
float Hash01(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Smooth value noise in [0, 1].
float Noise1(float x, std::uint32_t seed);
float Noise2(float x, float y, std::uint32_t seed);
// Sums of octaves, each twice the frequency and half the weight; [0, 1].
float Fbm1(float x, std::uint32_t seed, int octaves);
float Fbm2(float x, float y, std::uint32_t seed, int octaves);
// Sharp-crested noise for mountain ridges; [0, 1].
float RidgedFbm1(float x, std::uint32_t seed, int octaves);

// Colour stops along t, in increasing order of t.
struct Stop {
  float at;
  Rgb colour;
};
Rgb Gradient(std::initializer_list<Stop> stops, float t);

// Light of a field of stars at (u, v): cells of a grid hold one star each at
// a hashed place and brightness. pixel is one pixel in picture heights, so
// stars stay about one pixel wide at every size.
float StarLight(float u, float v, float pixel, float density, std::uint32_t seed);

// A sun or moon: a disc with a soft glow around it.
struct Disc {
  float u, v, radius;
  Rgb colour;
  Rgb glow;
  float glowReach;  // how far the glow reaches, in picture heights
};
// The sky colour with the disc's glow added; coverage of the disc itself
// (0..1, anti-aliased) is returned in discCover.
Rgb AddGlow(Rgb sky, const Disc& disc, float u, float v);
float DiscCover(const Disc& disc, float u, float v, float pixel);

// The geometry of one picture being painted.
struct Frame {
  int width, height;
  float pixel;  // one pixel in picture heights
  explicit Frame(int w, int h) : width(w), height(h), pixel(1.0f / static_cast<float>(h)) {}
  float U(int x) const { return (static_cast<float>(x) + 0.5f) * pixel; }
  float V(int y) const { return (static_cast<float>(y) + 0.5f) * pixel; }
  float Aspect() const { return static_cast<float>(width) * pixel; }
};

// The top line of a layer (ridge, dunes, hills) per column, as v.
std::vector<float> LineOf(const Frame& frame, const std::function<float(float u)>& top);
// Anti-aliased coverage of a layer whose top is at v = top.
inline float Cover(float v, float top, float pixel) { return Clamp01((v - top) / pixel + 0.5f); }

// Pine trees standing on a hill line: the line raised by tree spikes.
float TreeLine(float u, float ground, float treeHeight, float density, std::uint32_t seed);

// Paints every pixel with paint(x, y) and stores it dithered into 8 bits.
RgbImage Paint(const Frame& frame, const std::function<Rgb(int x, int y)>& paint);

}  // namespace qvgen::kit
