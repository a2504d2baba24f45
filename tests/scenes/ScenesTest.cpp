// The generator's landscapes: deterministic, any size, real pictures rather
// than flat fills, and a shipped set that keeps its promises (aspect ratios,
// heights, one picture per format the default list takes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "Scenes.h"

namespace qvgen {
namespace {

// Standard deviation of the luminance: a flat or nearly flat picture is low.
double LumaSpread(const RgbImage& image) {
  double sum = 0, sumSq = 0;
  const size_t n = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = image.pixels.data() + i * 3;
    const double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    sum += y;
    sumSq += y * y;
  }
  const double mean = sum / static_cast<double>(n);
  return std::sqrt(std::max(0.0, sumSq / static_cast<double>(n) - mean * mean));
}

TEST(ScenesTest, EverySceneIsDeterministicAndFillsThePicture) {
  ASSERT_GE(SceneNames().size(), 6u);
  std::set<std::vector<std::uint8_t>> distinct;
  for (const std::string& name : SceneNames()) {
    const RgbImage first = RenderScene(name, 360, 80);
    const RgbImage second = RenderScene(name, 360, 80);
    ASSERT_EQ(first.width, 360);
    ASSERT_EQ(first.height, 80);
    ASSERT_EQ(first.pixels.size(), 360u * 80u * 3u);
    EXPECT_EQ(first.pixels, second.pixels) << name;
    EXPECT_GT(LumaSpread(first), 12.0) << name << " is nearly flat";
    distinct.insert(first.pixels);
  }
  EXPECT_EQ(distinct.size(), SceneNames().size()) << "two scenes paint the same picture";
}

TEST(ScenesTest, TinyAndOddSizes) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 2}, {257, 3}, {5, 301}};
  for (const std::string& name : SceneNames()) {
    for (const auto& [w, h] : sizes) {
      const RgbImage image = RenderScene(name, w, h);
      EXPECT_EQ(image.width, w);
      EXPECT_EQ(image.height, h);
      EXPECT_EQ(image.pixels.size(), static_cast<size_t>(w) * h * 3) << name;
    }
  }
}

TEST(ScenesTest, BadRequestsAreRefused) {
  EXPECT_THROW(RenderScene("no such scene", 10, 10), std::invalid_argument);
  EXPECT_THROW(RenderScene("lake", 0, 10), std::invalid_argument);
  EXPECT_THROW(RenderScene("lake", 10, -1), std::invalid_argument);
  // A mistyped size is refused before anything is allocated.
  EXPECT_THROW(RenderScene("lake", 1000000, 1000000), std::invalid_argument);
  // So is a ratio whose far coordinates are too coarse to paint with: the
  // city's skyline would grow without end.
  EXPECT_THROW(RenderScene("city", 16385, 1), std::invalid_argument);
  EXPECT_EQ(RenderScene("city", 16384, 1).width, 16384);
}

TEST(ScenesTest, ShippedSetKeepsItsPromises) {
  const auto shipped = ShippedPictures();
  ASSERT_GE(shipped.size(), 6u);
  const auto names = SceneNames();
  std::set<std::string> files, extensions, scenes;
  long long pixels = 0;
  for (const ShippedPicture& p : shipped) {
    EXPECT_NE(std::find(names.begin(), names.end(), p.scene), names.end()) << p.scene;
    EXPECT_GE(p.height, 600) << p.fileName;
    EXPECT_LE(p.height, 2400) << p.fileName;
    EXPECT_GE(p.width, 3 * p.height) << p.fileName;
    EXPECT_LE(p.width, 10 * p.height) << p.fileName;
    EXPECT_TRUE(files.insert(p.fileName).second) << "duplicate " << p.fileName;
    extensions.insert(p.fileName.substr(p.fileName.rfind('.')));
    scenes.insert(p.scene);
    pixels += static_cast<long long>(p.width) * p.height;
  }
  for (const char* ext : {".jpg", ".png", ".gif", ".bmp"})
    EXPECT_EQ(extensions.count(ext), 1u) << "no shipped picture as " << ext;
  EXPECT_EQ(scenes.size(), shipped.size()) << "each shipped picture shows another landscape";
  // The set is rendered at every clean build: keep it modest.
  EXPECT_LE(pixels, 60'000'000);
}

}  // namespace
}  // namespace qvgen
