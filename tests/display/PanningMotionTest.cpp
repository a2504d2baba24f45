// The pan's frame columns over a run of ticks, as a table.
#include <gtest/gtest.h>

#include <vector>

#include "display/PanningMotion.h"

namespace qv {
namespace {

struct MotionCase {
  const char* name;
  std::int32_t pictureWidth;
  std::int32_t windowWidth;
  TPanPosition start;
  int reverseBeforeFrame;  // key D before this frame; -1 = never
  std::vector<std::int32_t> columns;
  std::int32_t stepAfter;
};

const std::vector<MotionCase> kCases = {
    {"WiderPictureBouncesAtBothEnds", 5, 3, {0, 1}, -1, {0, 1, 2, 1, 0, 1, 2, 1, 0}, 1},
    // A picture exactly as wide as the window stands still: 0 and -1 both
    // copy from column 0.
    {"AsWideAsWindowAlternatesZeroAndMinusOne", 4, 4, {0, 1}, -1, {0, -1, 0, -1, 0}, -1},
    {"NarrowerPictureAlternatesZeroAndMinusOne", 2, 4, {0, 1}, -1, {0, -1, 0, -1}, 1},
    // Key D at q = 2 while moving right: q + 1 still comes, then back.
    {"KeyDInMidPictureTurnsAfterTheNextFrame", 10, 3, {0, 1}, 3, {0, 1, 2, 3, 2, 1, 0, 1}, 1},
    {"KeyDWhileMovingLeftTurnsRight", 10, 3, {5, -1}, 2, {5, 4, 3, 4, 5}, 1},
    {"NoPictureYetNothingMoves", 0, 3, {0, 0}, 1, {0, 0, 0}, 0},
};

class PanningMotionTable : public testing::TestWithParam<MotionCase> {};

TEST_P(PanningMotionTable, GivesTheColumnsOfSuccessiveFrames) {
  const MotionCase& c = GetParam();
  TPanPosition position = c.start;
  std::vector<std::int32_t> columns;
  for (std::size_t frame = 0; frame < c.columns.size(); ++frame) {
    if (static_cast<int>(frame) == c.reverseBeforeFrame) position.Step = -position.Step;
    columns.push_back(NextFrameColumn(position, c.pictureWidth, c.windowWidth));
  }
  EXPECT_EQ(columns, c.columns);
  EXPECT_EQ(position.Step, c.stepAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanningMotionTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MotionCase>& info) {
                           return std::string(info.param.name);
                         });

// A picture that goes round: the columns run on across the join in the
// direction of the step and never turn back.
const std::vector<MotionCase> kWrapCases = {
    {"RightwardsRunsFromTheLastColumnToTheFirst", 5, 3, {0, 1}, -1, {0, 1, 2, 3, 4, 0, 1, 2}, 1},
    {"LeftwardsRunsFromTheFirstColumnToTheLast", 5, 3, {2, -1}, -1, {2, 1, 0, 4, 3, 2, 1, 0, 4}, -1},
    // Key D at the join: the frame after the join still comes, then back.
    {"KeyDJustAfterTheJoin", 5, 3, {3, 1}, 3, {3, 4, 0, 1, 0, 4, 3}, -1},
    {"KeyDJustBeforeTheJoinMovingLeft", 5, 3, {1, -1}, 2, {1, 0, 4, 0, 1}, 1},
    // A position left by a bouncing pan (-1 at a narrow picture's end, or
    // past the end) is brought round into the picture.
    {"PositionOutsideThePictureIsTakenRound", 5, 3, {-1, -1}, -1, {4, 3}, -1},
    {"PositionPastTheEndIsTakenRound", 5, 3, {7, 1}, -1, {2, 3, 4, 0}, 1},
    // No wider than the window: it stands at its left edge as before.
    {"AsWideAsTheWindowStandsStill", 4, 4, {0, 1}, -1, {0, -1, 0, -1}, 1},
    {"NoPictureYetNothingMoves", 0, 3, {0, 0}, 1, {0, 0, 0}, 0},
};

class WrappedMotionTable : public testing::TestWithParam<MotionCase> {};

TEST_P(WrappedMotionTable, GivesTheColumnsOfSuccessiveFrames) {
  const MotionCase& c = GetParam();
  TPanPosition position = c.start;
  std::vector<std::int32_t> columns;
  for (std::size_t frame = 0; frame < c.columns.size(); ++frame) {
    if (static_cast<int>(frame) == c.reverseBeforeFrame) position.Step = -position.Step;
    columns.push_back(NextWrappedFrameColumn(position, c.pictureWidth, c.windowWidth));
  }
  EXPECT_EQ(columns, c.columns);
  EXPECT_EQ(position.Step, c.stepAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrappedMotionTable, testing::ValuesIn(kWrapCases),
                         [](const testing::TestParamInfo<MotionCase>& info) {
                           return std::string(info.param.name);
                         });

// A 2000-pixel picture in a 1920-pixel window: 0 ... 80 ... 0 in 160 ticks,
// each end shown once per cycle, never past the right edge.
TEST(PanningMotion, FullCycleOfAPanorama) {
  TPanPosition position{0, 1};
  std::vector<int> timesShown(81, 0);
  for (int tick = 0; tick < 160; ++tick) {
    const std::int32_t column = NextFrameColumn(position, 2000, 1920);
    ASSERT_GE(column, 0);
    ASSERT_LE(column, 80);
    ++timesShown[static_cast<std::size_t>(column)];
  }
  EXPECT_EQ(timesShown[0], 1);
  EXPECT_EQ(timesShown[80], 1);
  for (int column = 1; column < 80; ++column) EXPECT_EQ(timesShown[column], 2) << column;
  // The next cycle starts over at column 0.
  EXPECT_EQ(NextFrameColumn(position, 2000, 1920), 0);
  EXPECT_EQ(NextFrameColumn(position, 2000, 1920), 1);
}

}  // namespace
}  // namespace qv
