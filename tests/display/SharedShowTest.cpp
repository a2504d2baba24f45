// The shared show's period, choice and pan, as every copy computes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "display/SharedShow.h"

namespace qv {
namespace {

constexpr std::int64_t kWrap32 = std::int64_t{1} << 32;  // where a 32-bit ms count wraps
constexpr std::int64_t kMinute = 60'000;

TEST(SharedShow, PeriodAndChangeTimeFromTheWallClock) {
  struct {
    const char* name;
    std::int64_t now;
    std::int32_t minutes;
    std::int64_t number, start, next;
  } const cases[] = {
      {"never changes at frequency 0", 1'765'000'000'000, 0, 0, 0, NeverChanges},
      {"never changes at a negative frequency", 1'765'000'000'000, -2, 0, 0, NeverChanges},
      {"the epoch starts period 0", 0, 1, 0, 0, kMinute},
      {"last ms of period 0", kMinute - 1, 1, 0, 0, kMinute},
      {"first ms of period 1", kMinute, 1, 1, kMinute, 2 * kMinute},
      // 2^32 ms is no multiple of a minute: the change is found beyond the wrap.
      {"just before a 32-bit wrap", kWrap32 - 1, 1, 71'582, 4'294'920'000, 4'294'980'000},
      {"just after a 32-bit wrap", kWrap32 + 1, 1, 71'582, 4'294'920'000, 4'294'980'000},
      {"second wrap, 7 minutes", 2 * kWrap32 + 5, 7, 20'452, 20'452 * 7 * kMinute,
       20'453 * 7 * kMinute},
      {"a clock before the epoch", -1, 1, -1, -kMinute, 0},
      {"the largest frequency", 1'765'000'000'000, 2'147'483'647, 0, 0,
       2'147'483'647 * kMinute},
  };
  for (const auto& c : cases) {
    const TSharedPeriod period = SharedPeriodAt(c.now, c.minutes);
    EXPECT_EQ(period.Number, c.number) << c.name;
    EXPECT_EQ(period.StartMs, c.start) << c.name;
    EXPECT_EQ(period.NextChangeMs, c.next) << c.name;
  }
}

TEST(SharedShow, CopiesStartingApartAgreeOnThePeriod) {
  // Copies started 150 ms apart, one restarted minutes later, all in one
  // 5-minute period: the same number and change time for each.
  const std::int64_t start = 1'765'000'000'000 - 1'765'000'000'000 % (5 * kMinute);
  const TSharedPeriod first = SharedPeriodAt(start + 10, 5);
  for (const std::int64_t late : {std::int64_t{150}, std::int64_t{3 * kMinute},
                                  5 * kMinute - 1}) {
    const TSharedPeriod other = SharedPeriodAt(start + late, 5);
    EXPECT_EQ(other.Number, first.Number) << late;
    EXPECT_EQ(other.NextChangeMs, first.NextChangeMs) << late;
  }
  EXPECT_EQ(SharedPeriodAt(start + 5 * kMinute, 5).Number, first.Number + 1);
}

TEST(SharedShow, UsableEntries) {
  const std::set<String> present = {"/p/a.jpg", "/p/b.jpg", "/p/A.jpg"};
  const auto exists = [&](const String& path) {
    if (path == "/p/broken") throw std::runtime_error("cannot test");
    return present.count(path) != 0;
  };
  struct {
    const char* name;
    std::vector<String> list;
    std::vector<String> usable;
  } const cases[] = {
      {"empty list", {}, {}},
      {"one missing entry is kept as it is", {"/p/gone.jpg"}, {"/p/gone.jpg"}},
      {"one empty entry is kept as it is", {""}, {""}},
      {"empty, missing and untestable entries are left out",
       {"", "/p/gone.jpg", "/p/a.jpg", "/p/broken", "/p/b.jpg"}, {"/p/a.jpg", "/p/b.jpg"}},
      {"a repeated name counts once, at its first place",
       {"/p/b.jpg", "/p/a.jpg", "/p/b.jpg"}, {"/p/b.jpg", "/p/a.jpg"}},
      {"names differing in case are different files", {"/p/a.jpg", "/p/A.jpg"},
       {"/p/a.jpg", "/p/A.jpg"}},
      {"nothing usable", {"/p/gone.jpg", ""}, {}},
  };
  for (const auto& c : cases) {
    TStringList list;
    for (const String& entry : c.list) list.Add(entry);
    EXPECT_EQ(SharedShowEntries(list, exists), c.usable) << c.name;
  }
}

TEST(SharedShow, ListOrderFollowsThePeriods) {
  struct {
    std::int64_t period;
    int count;
    int index;
  } const cases[] = {
      {0, 0, -1}, {5, 0, -1}, {7, 1, 0}, {0, 3, 0}, {1, 3, 1},
      {2, 3, 2},  {3, 3, 0},  {-1, 3, 2}, {1'000'000'007, 4, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SharedPictureIndex(c.period, c.count, true), c.index)
        << c.period << " of " << c.count;
  }
}

TEST(SharedShow, RandomOrderNeverRepeatsAndShowsEveryEntryPerRun) {
  for (const int count : {2, 3, 4, 7}) {
    std::set<std::vector<int>> runOrders;
    // Across negative periods, period 0 and many run boundaries.
    for (std::int64_t run = -5; run < 40; ++run) {
      std::vector<int> order;
      for (int place = 0; place < count; ++place) {
        const std::int64_t period = run * count + place;
        const int index = SharedPictureIndex(period, count, false);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, count);
        EXPECT_NE(index, SharedPictureIndex(period - 1, count, false))
            << "repeat at period " << period << " of " << count;
        order.push_back(index);
      }
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < count; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i) << count;
      runOrders.insert(order);
    }
    // Random order is not list order in disguise.
    if (count > 2) {
      EXPECT_GT(runOrders.size(), 2u) << count;
    }
  }
}

TEST(SharedShow, ChoiceDependsOnlyOnThePeriod) {
  // A copy that starts late asks only for the current period; one that ran
  // all along asked for every period before it. They agree.
  std::vector<int> allAlong;
  for (std::int64_t period = 0; period < 60; ++period) {
    allAlong.push_back(SharedPictureIndex(period, 9, false));
  }
  for (std::int64_t period = 59; period >= 0; --period) {
    EXPECT_EQ(SharedPictureIndex(period, 9, false), allAlong[static_cast<size_t>(period)]);
  }
}

TEST(SharedShow, PanPositionAndBounce) {
  // A picture 2000 wide over a 1920-wide desktop, 10 ms a tick: 0 ... 80 ... 0.
  struct {
    const char* name;
    std::int64_t ms;
    std::uint32_t interval;
    std::int32_t picture, view;
    std::int32_t pos, step;
  } const cases[] = {
      {"first frame", 0, 10, 2000, 1920, 0, 1},
      {"within a tick", 9, 10, 2000, 1920, 0, 1},
      {"moving right", 795, 10, 2000, 1920, 79, 1},
      {"right end, turning", 800, 10, 2000, 1920, 80, -1},
      {"moving left", 810, 10, 2000, 1920, 79, -1},
      {"one before the left end", 1590, 10, 2000, 1920, 1, -1},
      {"left end, turning", 1600, 10, 2000, 1920, 0, 1},
      {"late start, many cycles on", 1600 * 1000 + 805, 10, 2000, 1920, 80, -1},
      {"a picture one pixel wider", 10, 10, 1921, 1920, 1, -1},
      {"a picture exactly the view's width", 123'456, 10, 1920, 1920, 0, 1},
      {"a narrower picture stands still", 123'456, 10, 800, 1920, 0, 1},
      {"interval 0 counts as 1 ms", 5, 0, 2000, 1920, 5, 1},
      {"a clock before the period's start", -50, 10, 2000, 1920, 0, 1},
      {"a week at 1 ms a tick", 7 * 24 * 3600 * 1000LL, 1, 100'000, 1920, 38'720, 1},
  };
  for (const auto& c : cases) {
    const TPanPosition pan = SharedPanPosition(c.ms, c.interval, c.picture, c.view);
    EXPECT_EQ(pan.ScrollPos, c.pos) << c.name;
    EXPECT_EQ(pan.Step, c.step) << c.name;
  }
}

TEST(SharedShow, PanKeepsTheSingleShowsMotion) {
  // The single show steps its position tick by tick; the shared show
  // computes it from the time. Both give the same column and direction.
  for (const std::int32_t picture : {1921, 1925, 2000}) {
    TPanPosition single{0, 1};
    for (std::int64_t tick = 0; tick < 400; ++tick) {
      const std::int32_t column = NextFrameColumn(single, picture, 1920);
      const TPanPosition shared = SharedPanPosition(tick * 7 + 3, 7, picture, 1920);
      ASSERT_EQ(shared.ScrollPos, column) << picture << " tick " << tick;
      ASSERT_EQ(shared.Step, single.Step) << picture << " tick " << tick;
    }
  }
}

// A picture that goes round: the shared position runs on across the join,
// as the single show's wrapped motion does tick by tick, and each copy's
// window starts its own width further round.
TEST(SharedShow, WrappedPanRunsRoundAndEachCopyStartsAtItsLeftEdge) {
  struct {
    const char* name;
    std::int64_t ms;
    std::uint32_t interval;
    std::int32_t picture, view;
    std::int32_t pos;
  } const cases[] = {
      {"first frame", 0, 10, 2000, 1920, 0},
      {"the last column", 19'990, 10, 2000, 1920, 1999},
      {"round the join to the first", 20'000, 10, 2000, 1920, 0},
      {"many turns later", 20'000 * 50 + 125, 10, 2000, 1920, 12},
      {"a narrower picture stands still", 123'456, 10, 800, 1920, 0},
      {"a clock before the period's start", -50, 10, 2000, 1920, 0},
  };
  for (const auto& c : cases) {
    const TPanPosition pan = SharedWrappedPanPosition(c.ms, c.interval, c.picture, c.view);
    EXPECT_EQ(pan.ScrollPos, c.pos) << c.name;
    EXPECT_EQ(pan.Step, 1) << c.name;
  }
  TPanPosition single{0, 1};
  for (std::int64_t tick = 0; tick < 5000; ++tick) {
    const std::int32_t column = NextWrappedFrameColumn(single, 2000, 1920);
    ASSERT_EQ(SharedWrappedPanPosition(tick * 7 + 3, 7, 2000, 1920).ScrollPos, column) << tick;
  }
  // Two monitors of 1280 over a 2560-wide desktop, a 3000-wide circle.
  TDesktopSlice left, right;
  left.Spanned = right.Spanned = true;
  left.DesktopWidth = right.DesktopWidth = 2560;
  right.Left = 1280;
  EXPECT_EQ(SharedWrappedColumn(left, 0, 3000), 0);
  EXPECT_EQ(SharedWrappedColumn(right, 0, 3000), 1280);
  EXPECT_EQ(SharedWrappedColumn(left, 2999, 3000), 2999);
  EXPECT_EQ(SharedWrappedColumn(right, 1719, 3000), 2999);
  EXPECT_EQ(SharedWrappedColumn(right, 1720, 3000), 0);
  EXPECT_EQ(SharedWrappedColumn(right, 2500, 3000), 780);
}

TEST(SharedShow, SliceOfTheDesktop) {
  const TRect twoMonitors{0, 0, 3840, 1080};
  const TRect shifted{-1280, 0, 1920, 1024};  // a desktop reaching left of 0
  struct {
    const char* name;
    TRect window, desktop;
    bool spanned;
    std::int32_t left, top, width, height;
  } const cases[] = {
      {"left monitor", {0, 0, 1920, 1080}, twoMonitors, true, 0, 0, 3840, 1080},
      {"right monitor", {1920, 0, 3840, 1080}, twoMonitors, true, 1920, 0, 3840, 1080},
      {"the whole desktop: a single show", twoMonitors, twoMonitors, false, 0, 0, 0, 0},
      {"a monitor left of the origin", {-1280, 0, 0, 1024}, shifted, true, 0, 0, 3200, 1024},
      {"a monitor right of the origin", {0, 0, 1920, 1024}, shifted, true, 1280, 0, 3200, 1024},
      {"a lower monitor of a stack", {0, 1080, 1920, 2160}, {0, 0, 1920, 2160}, true, 0, 1080,
       1920, 2160},
      {"a window reaching outside the desktop", {3000, 0, 4000, 1080}, twoMonitors, false, 0, 0,
       0, 0},
      {"an empty window", {100, 100, 100, 500}, twoMonitors, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TDesktopSlice slice = SliceOfDesktop(c.window, c.desktop);
    EXPECT_EQ(slice.Spanned, c.spanned) << c.name;
    EXPECT_EQ(slice.Left, c.left) << c.name;
    EXPECT_EQ(slice.Top, c.top) << c.name;
    EXPECT_EQ(slice.DesktopWidth, c.width) << c.name;
    EXPECT_EQ(slice.DesktopHeight, c.height) << c.name;
  }
}

// A copy keeps only the columns its window can show: for every position of
// the pan, what falls on the window (within the picture) lies in the kept
// range, and the range is no wider than the travel plus the window.
TEST(SharedShow, ColumnRangeHoldsEveryColumnTheWindowCanShow) {
  struct {
    const char* name;
    std::int32_t left, desktopWidth, windowWidth, picture;
    std::int32_t first, last;
  } const cases[] = {
      {"left of two, wide picture", 0, 1280, 640, 2000, 0, 1360},
      {"right of two, wide picture", 640, 1280, 640, 2000, 640, 2000},
      {"middle of three", 400, 1600, 640, 2500, 400, 1940},
      {"picture as wide as the desktop", 640, 1280, 640, 1280, 640, 1280},
      {"narrower picture, reaching into the window", 640, 1280, 640, 900, 640, 900},
      {"narrower picture, ending left of the window", 640, 1280, 640, 500, 500, 500},
  };
  for (const auto& c : cases) {
    TDesktopSlice slice;
    slice.Spanned = true;
    slice.Left = c.left;
    slice.DesktopWidth = c.desktopWidth;
    const TColumnRange range = SharedColumnRange(slice, c.picture, c.windowWidth);
    EXPECT_EQ(range.First, c.first) << c.name;
    EXPECT_EQ(range.Last, c.last) << c.name;
    for (std::int64_t ms = 0; ms < 2 * std::int64_t{c.picture} + 10; ++ms) {
      const TPanPosition pan = SharedPanPosition(ms, 1, c.picture, c.desktopWidth);
      const std::int32_t from = pan.ScrollPos + c.left;
      const std::int32_t to = std::min(c.picture, from + c.windowWidth);
      if (to <= from) continue;
      ASSERT_GE(from, range.First) << c.name << " at " << ms;
      ASSERT_LE(to, range.Last) << c.name << " at " << ms;
    }
  }
}

TEST(SharedShow, CopiesWakeOnTheSameStepMoments) {
  struct {
    std::int64_t ms;
    std::uint32_t interval;
    std::uint32_t delay;
  } const cases[] = {
      {0, 200, 200},    {1, 200, 199},   {199, 200, 1}, {200, 200, 200},
      {-1, 200, 1},     {-200, 200, 200}, {12345, 0, 1}, {12345, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MsToNextSharedStep(c.ms, c.interval), c.delay) << c.ms << " / " << c.interval;
  // Two copies that read the clock at different moments of one step wake at
  // the same moment, where the pan has moved on by exactly one pixel.
  for (const std::int64_t a : {1000, 1050, 1199}) {
    const std::int64_t wake = a + MsToNextSharedStep(a, 200);
    EXPECT_EQ(wake, 1200);
    EXPECT_EQ(SharedPanPosition(wake, 200, 5000, 1920).ScrollPos,
              SharedPanPosition(a, 200, 5000, 1920).ScrollPos + 1);
  }
}

}  // namespace
}  // namespace qv
