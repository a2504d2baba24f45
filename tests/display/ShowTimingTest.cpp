// The speed-to-interval rule and the change test, as tables.
#include <gtest/gtest.h>

#include <limits>

#include "display/ShowTiming.h"

namespace qv {
namespace {

// The interval is 1001 minus speed in milliseconds, never below 1. So 500 gives 501, -5 gives
// 1006, and int32 min gives 1001 + 2147483648 = 2147484649, which needs the sum taken wider than
// signed 32 bits.
TEST(ShowTiming, IntervalFollowsSpeed) {
  struct {
    std::int32_t speed;
    std::uint32_t interval;
  } const cases[] = {
      {1000, 1},
      {1, 1000},
      {500, 501},
      {1001, 1},
      {5000, 1},
      {0, 1001},
      {-5, 1006},
      {std::numeric_limits<std::int32_t>::max(), 1},
      {std::numeric_limits<std::int32_t>::min(), 2147484649u},
  };
  for (const auto& c : cases) EXPECT_EQ(TimerIntervalForSpeed(c.speed), c.interval) << c.speed;
}

TEST(ShowTiming, ChangeDueAfterWholeMinutesAcrossTheWrap) {
  // 0xFFFFF000 + 60000 wraps to 55904, which is below start. The due case therefore holds only if
  // elapsed time is taken as the unsigned difference now - start.
  constexpr std::uint32_t kNearWrap = 0xFFFFF000u;  // 4096 ms before the counter wraps
  struct {
    const char* name;
    std::uint32_t now;
    std::uint32_t start;
    std::int32_t minutes;
    bool due;
  } const cases[] = {
      {"never when frequency is 0", 10'000'000, 1, 0, false},
      {"never when frequency is negative", 10'000'000, 1, -3, false},
      {"never before the first picture", 10'000'000, 0, 1, false},
      {"one ms short of a minute", 70'999, 11'000, 1, false},
      {"a full minute", 71'000, 11'000, 1, true},
      {"whole seconds only", 71'999, 12'000, 1, false},
      {"two minutes not yet", 130'000, 11'000, 2, false},
      {"two minutes", 131'000, 11'000, 2, true},
      {"across the wrap, short", kNearWrap + 59'999u, kNearWrap, 1, false},
      {"across the wrap, due", kNearWrap + 60'000u, kNearWrap, 1, true},
      {"huge frequency does not overflow", 0xFFFFFFFFu, 1, std::numeric_limits<std::int32_t>::max(),
       false},
  };
  for (const auto& c : cases) {
    // With INT32_MAX minutes, the product with 60000 far exceeds 2^32, while at most 0xFFFFFFFE ms
    // have passed, so the change is not due.
    EXPECT_EQ(PictureChangeDue(c.now, c.start, c.minutes), c.due) << c.name;
  }
}

}  // namespace
}  // namespace qv
