// The pan worked out from time: the steps between two tick readings, and the
// column they lead to, checked against the one-step rule the show has
// always followed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "display/PanByTime.h"
#include "display/PanningMotion.h"

namespace qv {
namespace {

TEST(PanByTime, StepsBetweenTwoTickReadings) {
  struct Case {
    const char* name;
    std::uint32_t from, to, interval;
    std::int64_t steps;
  };
  const Case cases[] = {
      {"same moment", 1000, 1000, 1, 0},
      {"a refresh at full speed", 1000, 1017, 1, 17},
      {"just short of a step", 1000, 1016, 17, 0},
      {"exactly a step", 1000, 1017, 17, 1},
      {"a zero interval counts as one", 5, 9, 0, 4},
      {"across the 32-bit wrap", 0xFFFFFFF0u, 0x10u, 1, 32},
      {"across the wrap, slow", 0xFFFFF000u, 0x00000E00u, 1000, 7},
      {"a frame before the start", 1000, 999, 1, 0},
      {"the longest interval", 0, 0x7FFFFFFFu, 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PanStepsBetween(c.from, c.to, c.interval), c.steps) << c.name;
}

// Every start a pan can be in, every picture and window of a few columns:
// the column n steps on is the one n frames of the one-step rule show, and
// the direction is the one that rule then holds.
TEST(PanByTime, BouncingPanAgreesWithStepByStep) {
  for (std::int32_t picture = 0; picture <= 7; ++picture)
    for (std::int32_t window = 1; window <= 4; ++window) {
      const std::int32_t travel = std::max(0, picture - window);
      for (std::int32_t from = 0; from <= travel; ++from)
        for (const std::int32_t direction : {1, -1}) {
          TPanPosition stepwise{from, direction};
          for (std::int64_t n = 0; n < 30; ++n) {
            SCOPED_TRACE(testing::Message() << picture << " in " << window << " from " << from
                                            << "/" << direction << " after " << n);
            const std::int32_t column = NextFrameColumn(stepwise, picture, window);
            const TPanPosition timed = PanPositionAfter({0, {from, direction}}, n, picture, window);
            // The one-step rule copies a narrow picture from -1 or 0, which
            // both show column 0.
            EXPECT_EQ(timed.ScrollPos, travel == 0 ? 0 : column);
            if (travel > 0) {
              EXPECT_EQ(timed.Step, stepwise.Step);
            }
          }
        }
    }
}

TEST(PanByTime, WrappedPanAgreesWithStepByStep) {
  for (std::int32_t picture = 4; picture <= 9; ++picture)
    for (std::int32_t from = 0; from < picture; ++from)
      for (const std::int32_t direction : {1, -1}) {
        TPanPosition stepwise{from, direction};
        for (std::int64_t n = 0; n < 25; ++n) {
          const std::int32_t column = NextWrappedFrameColumn(stepwise, picture, 3);
          const TPanPosition timed = WrappedPanPositionAfter({0, {from, direction}}, n, picture, 3);
          EXPECT_EQ(timed.ScrollPos, column) << picture << " from " << from << "/" << direction
                                             << " after " << n;
          EXPECT_EQ(timed.Step, direction);
        }
      }
}

TEST(PanByTime, PositionsAtTheEndsAndAfterATurn) {
  struct Case {
    const char* name;
    TPanPosition start;
    std::int64_t steps;
    TPanPosition expected;
  };
  // A picture of 1000 columns through a window of 200: travel 800.
  const Case cases[] = {
      {"the start", {0, 1}, 0, {0, 1}},
      {"the right end is reached", {0, 1}, 800, {800, -1}},
      {"one step back from the right end", {0, 1}, 801, {799, -1}},
      {"back at the left end", {0, 1}, 1600, {0, 1}},
      {"round trips later", {0, 1}, 1600 * 1000 + 3, {3, 1}},
      // Key D at column 500 moving right: from there leftwards.
      {"turned by key D", {500, -1}, 10, {490, -1}},
      {"turned by key D, past the left end", {500, -1}, 510, {10, 1}},
      // A start the window has outgrown (a narrower picture before a resize).
      {"a start beyond the travel", {950, 1}, 0, {800, -1}},
      {"a negative start", {-1, -1}, 2, {2, 1}},
      {"steps before the start count as none", {300, 1}, -5, {300, 1}},
  };
  for (const Case& c : cases) {
    const TPanPosition got = PanPositionAfter({0, c.start}, c.steps, 1000, 200);
    EXPECT_EQ(got.ScrollPos, c.expected.ScrollPos) << c.name;
    EXPECT_EQ(got.Step, c.expected.Step) << c.name;
  }
  // Round a picture that goes round, far on: no overflow, the same column.
  const TPanPosition far = WrappedPanPositionAfter({0, {5, -1}}, 0x7FFFFFFFLL * 3, 1000, 200);
  EXPECT_EQ(far.ScrollPos, ((5 - (0x7FFFFFFFLL * 3) % 1000) % 1000 + 1000) % 1000);
}

// Key D between two frames, and twice: the frames that follow, one per
// step, are those of the one-step rule with its direction flipped at the
// same place (one more step the old way, then back; twice, no turn).
TEST(PanByTime, KeyDTurnsAsTheOneStepRuleDoes) {
  struct Case {
    const char* name;
    std::int32_t picture, window;
    TPanPosition start;
    bool wrapped;
    int pressBefore;  // the frame before which D is pressed
    int presses;
  };
  const Case cases[] = {
      {"mid-picture, moving right", 10, 3, {0, 1}, false, 3, 1},
      {"mid-picture, moving left", 10, 3, {5, -1}, false, 2, 1},
      {"just after the right end", 5, 3, {0, 1}, false, 3, 1},
      {"at the right end", 5, 3, {0, 1}, false, 2, 1},
      {"twice: the pan goes on", 10, 3, {0, 1}, false, 3, 2},
      {"three times: turned", 10, 3, {0, 1}, false, 3, 3},
      {"round the join", 5, 3, {3, 1}, true, 3, 1},
  };
  constexpr std::uint32_t kInterval = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The one-step rule, a frame per step.
    TPanPosition stepwise = c.start;
    std::vector<std::int32_t> expected;
    for (int frame = 0; frame < 12; ++frame) {
      if (frame == c.pressBefore)
        for (int i = 0; i < c.presses; ++i) stepwise.Step = -stepwise.Step;
      expected.push_back(c.wrapped ? NextWrappedFrameColumn(stepwise, c.picture, c.window)
                                   : NextFrameColumn(stepwise, c.picture, c.window));
    }
    // By time: frames 3 ms after each step's moment, across the tick wrap.
    const std::uint32_t origin = 0xFFFFFFE0u;
    TPanStart start{origin, c.start};
    TPanPosition shown = c.start;
    std::uint32_t lastFrame = origin;
    std::vector<std::int32_t> timed;
    for (int frame = 0; frame < 12; ++frame) {
      if (frame == c.pressBefore)
        for (int i = 0; i < c.presses; ++i) {
          start = TurnedPan(start, lastFrame, shown, kInterval, c.wrapped, c.picture, c.window);
          shown.Step = -shown.Step;
        }
      lastFrame = origin + kInterval * static_cast<std::uint32_t>(frame) + 3;
      if (!PanStartsAfter(start, lastFrame)) {
        const std::int64_t steps = PanStepsBetween(start.Tick, lastFrame, kInterval);
        shown = c.wrapped ? WrappedPanPositionAfter(start, steps, c.picture, c.window)
                          : PanPositionAfter(start, steps, c.picture, c.window);
      }
      timed.push_back(shown.ScrollPos);
    }
    EXPECT_EQ(timed, expected);
  }
}

// Frames a refresh apart (60 Hz, read from the millisecond tick count)
// advance by the floor or the ceiling of the speed times the period, at
// every speed, however the refreshes fall across the tick count's wrap.
TEST(PanByTime, FramesOfOneRefreshAdvanceEvenly) {
  for (const std::uint32_t interval : {1u, 11u, 17u}) {
    const std::uint32_t start = 0xFFFFF000u;  // the wrap comes a few seconds in
    const double perFrame = (1000.0 / 60) / interval;
    std::int64_t last = 0;
    for (int frame = 1; frame <= 600; ++frame) {
      const auto tick = static_cast<std::uint32_t>(start + static_cast<std::uint32_t>(
                                                               std::floor(frame * 1000.0 / 60)));
      const std::int64_t steps = PanStepsBetween(start, tick, interval);
      const std::int64_t advance = steps - last;
      EXPECT_GE(advance, static_cast<std::int64_t>(std::floor(perFrame))) << interval;
      EXPECT_LE(advance, static_cast<std::int64_t>(std::ceil(perFrame))) << interval;
      last = steps;
    }
  }
}

}  // namespace
}  // namespace qv
