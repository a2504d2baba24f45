// The show's one pixel grid over outputs laid out in logical units.
#include <gtest/gtest.h>

#include "platform/ui/OutputLayout.h"

namespace qv {
namespace {

// The outputs are placements in logical units with their scale; factor is the expected grid pixels
// per unit; rects hold the expected Left, Top, Right and Bottom edges in grid pixels.
struct LayoutCase {
  const char* what;
  std::vector<TOutputPlacement> outputs;
  double factor;
  std::vector<TRect> rects;
};

// The factor is the largest scale, never below 1. With mixed scales 1 and 2 it is 2: the first
// output becomes 2560 x 1440, and the second starts at 1280 * 2 = 2560 and ends at 2560 + 960 * 2
// = 4480. At scale 1.5, 1281 * 1.5 = 1921.5 gives 1922 for both the shared edges.
TEST(OutputLayoutTest, OutputsTakeTheGridOfTheFinestOutput) {
  const LayoutCase cases[] = {
      {"one output at scale 1", {{0, 0, 1920, 1080, 1}}, 1, {{0, 0, 1920, 1080}}},
      {"one output at scale 2: its device pixels", {{0, 0, 960, 540, 2}}, 2, {{0, 0, 1920, 1080}}},
      {"the smaller on the left",
       {{0, 0, 1280, 720, 1}, {1280, 0, 1920, 1080, 1}},
       1,
       {{0, 0, 1280, 720}, {1280, 0, 3200, 1080}}},
      {"mixed scales: the coarser output spans as many grid pixels as its logical size",
       {{0, 0, 1280, 720, 1}, {1280, 0, 960, 540, 2}},
       2,
       {{0, 0, 2560, 1440}, {2560, 0, 4480, 1080}}},
      {"a fractional scale: neighbours keep a shared edge",
       {{0, 0, 1281, 720, 1.5}, {1281, 0, 1280, 720, 1.5}},
       1.5,
       {{0, 0, 1922, 1080}, {1922, 0, 3842, 1080}}},
      {"outputs left of and above the origin",
       {{-800, -600, 800, 600, 1}, {0, 0, 1024, 768, 1}},
       1,
       {{-800, -600, 0, 0}, {0, 0, 1024, 768}}},
      {"a scale below 1 never shrinks the grid", {{0, 0, 1000, 500, 0.5}}, 1, {{0, 0, 1000, 500}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const double factor = ShowPixelsPerUnit(c.outputs);
    EXPECT_DOUBLE_EQ(c.factor, factor);
    const std::vector<TRect> rects = OutputsInShowPixels(c.outputs, factor);
    // The sizes are asserted first, so the loop never indexes past the expected rects.
    ASSERT_EQ(c.rects.size(), rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(c.rects[i].Left, rects[i].Left) << i;
      EXPECT_EQ(c.rects[i].Top, rects[i].Top) << i;
      EXPECT_EQ(c.rects[i].Right, rects[i].Right) << i;
      EXPECT_EQ(c.rects[i].Bottom, rects[i].Bottom) << i;
    }
  }
}

TEST(OutputLayoutTest, DevicePixelsOfALogicalLength) {
  // The logical length is multiplied by the scale, so 960 * 2 and 1280 * 1.5 both give 1920.
  EXPECT_EQ(1920, DevicePixels(960, 2));
  EXPECT_EQ(1920, DevicePixels(1280, 1.5));
  EXPECT_EQ(1, DevicePixels(0, 2));  // a buffer is never empty
}

}  // namespace
}  // namespace qv
