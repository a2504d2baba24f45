// The timer: ticks on the loop, never overlapping; enabling starts a new
// period; a zero interval never ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "PrivateDisplay.h"
#include "platform/core/System.h"
#include "platform/ui/Controls.h"
#include "support/Poll.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

struct TimerFixture : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  void SetUp() override { application.CreateForm(form); }
  // Runs the loop without showing a window until the main form is closed.
  void RunLoop() {
    application.ShowMainForm = false;
    application.Run();
  }
  void Stop() { form->Close(); }
};

TEST_F(TimerFixture, TicksRepeatUntilDisabled) {
  TTimer timer(form);
  int ticks = 0;
  timer.Interval(1);
  timer.OnTimer = [&](TObject*) {
    if (++ticks == 5) {
      timer.Enabled(false);
      Stop();
    }
  };
  timer.Enabled(true);
  RunLoop();
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(timer.Enabled());
}

// A handler that processes messages (as a progress display may) while its
// timer is overdue is not entered again.
TEST_F(TimerFixture, ATickNeverOverlapsAnother) {
  TTimer timer(form);
  int depth = 0, deepest = 0, ticks = 0;
  timer.Interval(1);
  timer.OnTimer = [&](TObject*) {
    deepest = std::max(deepest, ++depth);
    auto until = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < until) application.ProcessMessages();
    --depth;
    if (++ticks == 3) {
      timer.Enabled(false);
      Stop();
    }
  };
  timer.Enabled(true);
  RunLoop();
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(deepest, 1);
}

// A handler that has started a new period and then waits in a nested loop
// (the show reports an error in a modal box after re-arming) lets the
// ticks go on inside it.
TEST_F(TimerFixture, TicksRunInsideAHandlerThatStartedANewPeriod) {
  TTimer timer(form);
  int ticks = 0, nested = 0;
  bool inFirst = false;
  timer.Interval(1);
  timer.OnTimer = [&](TObject*) {
    if (inFirst) ++nested;
    if (++ticks > 1) return;
    timer.Enabled(false);
    timer.Enabled(true);  // a new period, as before an error box
    inFirst = true;
    test::WaitUntil(
        [&] {
          application.ProcessMessages();
          return nested >= 3;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(1));
    inFirst = false;
    timer.Enabled(false);
    Stop();
  };
  timer.Enabled(true);
  RunLoop();
  EXPECT_GE(nested, 3);
}

// Enabling starts a new period: disabled and enabled again at about 60 ms,
// a 150 ms timer ticks no sooner than 150 ms after that. Setting a new
// interval while enabled does the same.
TEST_F(TimerFixture, EnablingStartsANewPeriod) {
  for (bool viaInterval : {false, true}) {
    TTimer timer(form);
    TTimer restarter(form);
    timer.Interval(viaInterval ? 149 : 150);
    Clock::time_point restarted{}, ticked{};
    timer.OnTimer = [&](TObject*) {
      ticked = Clock::now();
      timer.Enabled(false);
      restarter.Enabled(false);
      Stop();
    };
    restarter.Interval(60);
    restarter.OnTimer = [&](TObject*) {
      restarter.Enabled(false);
      if (viaInterval) {
        timer.Interval(150);
      } else {
        timer.Enabled(false);
        timer.Enabled(true);
      }
      restarted = Clock::now();
    };
    timer.Enabled(true);
    restarter.Enabled(true);
    while (ticked == Clock::time_point{}) {
      application.ProcessMessages();
      Sleep(1);
    }
    ASSERT_NE(restarted, Clock::time_point{});
    EXPECT_GE(ticked - restarted, std::chrono::milliseconds(149)) << "via interval " << viaInterval;
  }
}

// The show's pattern at its top speed: each tick disables the timer and
// enables it again for 1 ms. With both processors busy elsewhere the loop
// is often preempted right after arming; a period that ends meanwhile must
// still tick, never leave the timer silent for good.
TEST_F(TimerFixture, ShortPeriodsKeepTickingWhenThePeriodEndsWhileArming) {
  std::atomic<bool> done{false};
  std::vector<std::thread> hogs;
  for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()) * 2; ++i)
    hogs.emplace_back([&] {
      while (!done.load(std::memory_order_relaxed)) {
      }
    });
  TTimer timer(form), watchdog(form);
  constexpr int kTicks = 2000;
  int ticks = 0;
  timer.Interval(1);
  timer.OnTimer = [&](TObject*) {
    timer.Enabled(false);
    if (++ticks == kTicks) return Stop();
    timer.Enabled(true);
  };
  // A timer that went silent shows as no tick between two watchdog rounds.
  int ticksAtLastRound = -1;
  bool stalled = false;
  watchdog.Interval(1500);
  watchdog.OnTimer = [&](TObject*) {
    if (ticks == ticksAtLastRound) {
      stalled = true;
      Stop();
    }
    ticksAtLastRound = ticks;
  };
  timer.Enabled(true);
  watchdog.Enabled(true);
  RunLoop();
  done = true;
  for (auto& hog : hogs) hog.join();
  EXPECT_FALSE(stalled) << "silent after " << ticks << " ticks";
  EXPECT_EQ(ticks, kTicks);
}

TEST_F(TimerFixture, ZeroIntervalAndDisabledTimersNeverTick) {
  TTimer zero(form), disabled(form), stopper(form);
  int zeroTicks = 0, disabledTicks = 0;
  zero.Interval(0);
  zero.OnTimer = [&](TObject*) { ++zeroTicks; };
  zero.Enabled(true);
  disabled.Interval(1);
  disabled.OnTimer = [&](TObject*) { ++disabledTicks; };
  disabled.Enabled(true);
  disabled.Enabled(false);
  stopper.Interval(50);
  stopper.OnTimer = [&](TObject*) { Stop(); };
  stopper.Enabled(true);
  RunLoop();
  EXPECT_EQ(zeroTicks, 0);
  EXPECT_EQ(disabledTicks, 0);
}

// A timer freed by its owner form stops: nothing ticks into freed memory.
TEST_F(TimerFixture, TimersOwnedByAFormEndWithIt) {
  auto* owner = new TForm;
  auto* timer = new TTimer(owner);  // owned by the form from here on
  int ticks = 0;
  timer->Interval(1);
  timer->OnTimer = [&](TObject*) { ++ticks; };
  timer->Enabled(true);
  delete owner;
  TTimer stopper(form);
  stopper.Interval(30);
  stopper.OnTimer = [&](TObject*) { Stop(); };
  stopper.Enabled(true);
  RunLoop();
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace qv
