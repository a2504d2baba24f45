#include "Scenes.h"

#include <stdexcept>

#include "ScenePainters.h"

namespace qvgen {

namespace {

struct SceneEntry {
  const char* name;
  RgbImage (*paint)(int width, int height);
};

constexpr SceneEntry kScenes[] = {
    {"mountains", PaintMountains}, {"lake", PaintLake},   {"city", PaintCity},
    {"dunes", PaintDunes},         {"coast", PaintCoast}, {"aurora", PaintAurora},
    {"forest", PaintForest},       {"floodlit", PaintFloodlit},
};

}  // namespace

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (const SceneEntry& s : kScenes) names.emplace_back(s.name);
  return names;
}

RgbImage RenderScene(const std::string& name, int width, int height) {
  // The cap keeps a mistyped size from asking for gigabytes.
  constexpr long long kMaxPixels = 1LL << 28;
  if (width < 1 || height < 1 || static_cast<long long>(width) * height > kMaxPixels)
    throw std::invalid_argument("scene size must be at least 1 x 1 and at most 2^28 pixels, not " +
                                std::to_string(width) + " x " + std::to_string(height));
  // Coordinates are floats in picture heights: far beyond this ratio their
  // steps grow coarser than a building, and the city's skyline would never
  // reach its end.
  constexpr long long kMaxAspect = 16384;
  if (static_cast<long long>(width) > kMaxAspect * height)
    throw std::invalid_argument("scene size must be at most 16384 times as wide as high, not " +
                                std::to_string(width) + " x " + std::to_string(height));
  for (const SceneEntry& s : kScenes)
    if (name == s.name) return s.paint(width, height);
  throw std::invalid_argument("unknown scene \"" + name + "\"");
}

// Aspect ratios from 3:1 to 10:1 and heights from 600 to 2400, one picture
// per format the default list takes. Most stay small: the set is rendered
// at every clean build.
std::vector<ShippedPicture> ShippedPictures() {
  return {
      {"mountains", 7200, 2400, "mountain-dawn.jpg"}, {"lake", 4000, 800, "alpine-lake.png"},
      {"city", 4800, 800, "harbour-night.jpg"},       {"dunes", 6000, 600, "desert-dunes.gif"},
      {"coast", 3200, 800, "sandy-bay.bmp"},          {"aurora", 4800, 1200, "northern-lights.jpg"},
      {"forest", 5600, 800, "misty-forest.png"},
  };
}

}  // namespace qvgen
