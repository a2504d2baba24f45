// A floodlit building at night: a columned facade under a pediment, lit warm
// from below so the light fades towards the roof, a deep blue sky with a few
// stars, and a dark square in front with pools of lamp light. The preview
// picture is this scene at 160 x 120.
#include <cmath>

#include "SceneKit.h"
#include "ScenePainters.h"

namespace qvgen {

using namespace kit;

namespace {

constexpr float kGround = 0.82f;   // foot of the building
constexpr float kCornice = 0.40f;  // top of the columns
constexpr float kApex = 0.22f;     // top of the pediment

// The building is centred on the picture and as wide as 1.1 heights (the
// whole width where the picture is narrower).
struct Facade {
  float left, right;
  bool Contains(float u) const { return u >= left && u < right; }
};

Rgb Sky(float u, float v, float pixel) {
  Rgb sky = Gradient({{0.0f, Hex(0x050A1E)}, {0.6f, Hex(0x0E1A3C)}, {1.0f, Hex(0x23304F)}}, v);
  const float star = StarLight(u, v, pixel, 0.35f, 4021u);
  return sky + Hex(0xE8EEFF) * (star * SmoothStep(0.7f, 0.2f, v));
}

// Warm light from floodlights at the foot: bright below, fading upwards.
float Floodlight(float v) { return 0.45f + 0.75f * SmoothStep(kApex, kGround, v); }

Rgb Stone(const Facade& f, float u, float v, float pixel, float& cover) {
  const float mid = (f.left + f.right) * 0.5f;
  const float half = (f.right - f.left) * 0.5f;
  // Pediment: a triangle from the cornice to the apex.
  const float roof = kApex + (kCornice - kApex) * std::fabs(u - mid) / half;
  cover = Cover(v, roof, pixel);
  if (cover <= 0) return {};
  const Rgb lit = Hex(0xF2D8A0) * Floodlight(v);
  if (v < kCornice + 0.03f) return lit * (v < kCornice ? 0.85f : 1.05f);
  if (v > kGround - 0.05f) return lit * (v > kGround - 0.025f ? 0.8f : 0.95f);  // the steps
  // Eight columns with dark gaps between them; doors behind the middle gap.
  const float t = (u - f.left) / (f.right - f.left) * 8.0f;
  const float inColumn = t - std::floor(t);
  if (inColumn > 0.22f && inColumn < 0.78f) {
    const float shade = 0.75f + 0.25f * std::sin((inColumn - 0.22f) / 0.56f * 3.1416f);
    return lit * shade;
  }
  const bool door = std::fabs(u - mid) < half * 0.12f && v > kGround - 0.22f;
  if (door) return Hex(0xFFB85A) * 0.9f;
  return Hex(0x2A2118) * Floodlight(v);
}

Rgb Square(float u, float v) {
  Rgb ground = Gradient({{kGround, Hex(0x2B2620)}, {1.0f, Hex(0x121014)}}, v);
  // Lamp pools every 0.35 heights along the square.
  const float cell = u / 0.35f;
  const float du = (cell - std::floor(cell) - 0.5f) * 0.35f;
  const float dv = (v - 0.92f) * 2.5f;
  const float pool = std::exp(-(du * du + dv * dv) * 90.0f);
  return ground + Hex(0xFFC070) * (0.35f * pool);
}

}  // namespace

RgbImage PaintFloodlit(int width, int height) {
  const Frame frame(width, height);
  const float aspect = frame.Aspect();
  const float wide = std::fmin(1.1f, aspect);
  const Facade facade{(aspect - wide) * 0.5f, (aspect + wide) * 0.5f};
  return Paint(frame, [&](int x, int y) {
    const float u = frame.U(x), v = frame.V(y);
    if (v >= kGround) return Square(u, v);
    const Rgb sky = Sky(u, v, frame.pixel);
    if (!facade.Contains(u)) return sky;
    float cover = 0;
    const Rgb stone = Stone(facade, u, v, frame.pixel, cover);
    return Mix(sky, stone, cover);
  });
}

}  // namespace qvgen
