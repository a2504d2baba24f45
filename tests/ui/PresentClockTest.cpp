// The display's refresh clock from the server's reports: the refreshes it
// predicts, on a virtual framebuffer whose timer runs a little early or
// late and on a monitor whose reports are exact.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/ui/posix/PresentClock.h"

namespace qv::ui {
namespace {

// A server without a vertical blank counts from the start of its clock:
// refresh n is due at n * 16667 us, and it reports the moment its timer
// ran, here up to 0.9 ms early and 3 ms late. The predictions are the
// count's own moments, whatever the last report's error.
TEST(PresentClock, CountedFromTheClocksStartPredictsTheExactMoments) {
  PresentClock clock;
  EXPECT_FALSE(clock.Known());
  const std::int64_t jitter[] = {-900, 3000, 120, -45, 2500};
  for (std::uint64_t msc = 700000; msc < 700005; ++msc)
    clock.Reported(static_cast<std::uint64_t>(static_cast<std::int64_t>(msc) * 16667 +
                                              jitter[msc - 700000]),
                   msc);
  ASSERT_TRUE(clock.Known());
  const std::int64_t last = 700004LL * 16667;
  struct Case {
    std::int64_t earliest;
    std::uint64_t msc;
  };
  const Case cases[] = {
      {last - 5000, 700005},      // before the last report: the next refresh
      {last + 16667, 700005},     // exactly at a refresh: that one
      {last + 16668, 700006},     // just after it: the one after
      {last + 10 * 16667, 700014},
  };
  for (const Case& c : cases) {
    const Refresh next = clock.NextRefresh(c.earliest);
    EXPECT_EQ(next.Msc, c.msc) << c.earliest;
    EXPECT_EQ(next.Ust, static_cast<std::int64_t>(c.msc) * 16667) << c.earliest;
  }
  // A refresh that has a frame is never offered again.
  clock.Given(700009);
  EXPECT_EQ(clock.NextRefresh(last).Msc, 700010u);
}

// A monitor's counter starts anywhere and its reports are exact: the
// period is measured from them (59.94 Hz here), and the next refreshes
// follow the latest report.
TEST(PresentClock, ExactReportsOfAMonitorGiveItsOwnPeriod) {
  PresentClock clock;
  const std::int64_t start = 987654321;
  for (std::uint64_t k = 0; k < 4; ++k)
    clock.Reported(static_cast<std::uint64_t>(start + static_cast<std::int64_t>(k) * 16683),
                   5000 + k);
  const Refresh next = clock.NextRefresh(start + 3 * 16683 + 1);
  EXPECT_EQ(next.Msc, 5004u);
  EXPECT_EQ(next.Ust, start + 4 * 16683);
  // A report that skips refreshes (no frame for a while) measures alike.
  clock.Reported(static_cast<std::uint64_t>(start + 10 * 16683), 5010);
  EXPECT_EQ(clock.NextRefresh(start + 10 * 16683 + 5).Ust, start + 11 * 16683);
}

// Reports that fitted a count from the clock's start and then stop fitting
// (the counter of a real monitor that happened to be near it): from then
// on the clock follows the reports themselves.
TEST(PresentClock, ACountThatStopsFittingIsLeftForTheReports) {
  PresentClock clock;
  clock.Reported(100 * 16667 + 10, 100);
  clock.Reported(101 * 16667 + 10, 101);
  EXPECT_EQ(clock.NextRefresh(101 * 16667).Ust, 102 * 16667);
  // Refresh 102 reported 9 ms after its counted moment: off the count.
  clock.Reported(102 * 16667 + 9000, 102);
  clock.Reported(103 * 16667 + 9000, 103);
  EXPECT_EQ(clock.NextRefresh(103 * 16667 + 9001).Ust, 104 * 16667 + 9000);
}

}  // namespace
}  // namespace qv::ui
