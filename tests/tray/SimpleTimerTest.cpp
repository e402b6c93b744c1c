// The message-window timer on the fake platform's virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/AppFixture.h"
#include "tray/SimpleTimer.h"

namespace tv {
namespace {

// Each test gets a fresh application and fake platform from AppFixture; the fake's virtual clock
// only moves when a test calls AdvanceClock.
class SimpleTimerTest : public testing::AppFixture {
 protected:
  // Moves the clock in 1 ms steps, handling the ticks as they fall due; records each tick's time.
  void Run(std::uint64_t ms) {
    // Stepping one millisecond at a time and pumping messages after each step delivers every tick
    // at the exact millisecond it falls due. The recorded times are therefore exact multiples that
    // the tests can compare with ==.
    for (std::uint64_t i = 0; i < ms; ++i) {
      fake->AdvanceClock(1);
      app->ProcessMessages();
    }
  }
  TSimpleTimerEvent Recorder(std::vector<std::uint64_t>& ticks) {
    // The handler stores the vector by reference, so the vector must outlive every tick the timer
    // can still deliver.
    return [this, &ticks](TSimpleTimer*) { ticks.push_back(fake->NowMs()); };
  }
};

// A default timer is stopped, has a 1000 ms interval, is not one-shot and has no handler. No
// platform timer exists until one is started.
TEST_F(SimpleTimerTest, NewTimerIsStoppedWithDefaults) {
  TSimpleTimer t;
  EXPECT_FALSE(t.Enabled());
  EXPECT_EQ(t.Interval(), 1000u);
  EXPECT_FALSE(t.OneShot());
  EXPECT_FALSE(t.OnTimer());
  EXPECT_TRUE(fake->Timers().empty());
}

// With interval 0 the timer cannot start: enabling leaves Enabled false and StartTimer reports
// failure.
TEST_F(SimpleTimerTest, ZeroIntervalNeverStarts) {
  std::vector<std::uint64_t> ticks;
  TSimpleTimer t(0, Recorder(ticks));
  t.SetEnabled(true);
  EXPECT_FALSE(t.Enabled());
  EXPECT_FALSE(t.StartTimer());
  Run(100);
  EXPECT_TRUE(ticks.empty());
}

// Trace: the timer is enabled at 0, so its first tick is due at 100. Re-enabling it at 60 restarts
// the period, so the ticks come at 160 and 260, and the run ends at 260.
TEST_F(SimpleTimerTest, EnablingARunningTimerRestartsItsPeriod) {
  std::vector<std::uint64_t> ticks;
  TSimpleTimer t(100, Recorder(ticks));
  t.SetEnabled(true);
  Run(60);
  t.SetEnabled(true);  // at 60: the next tick comes at 160, not 100
  Run(200);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{160, 260}));
}

// Trace: the tick at 100 is delivered, and the interval becomes 0 at 150. Enabled stays true but
// nothing ticks up to 650. Setting 500 at 650 restarts the period, giving ticks at 1150 and 1650
// before the run stops at 1750.
TEST_F(SimpleTimerTest, IntervalZeroSuspendsAndANewIntervalResumes) {
  std::vector<std::uint64_t> ticks;
  TSimpleTimer t(100, Recorder(ticks));
  t.SetEnabled(true);
  Run(150);
  t.SetInterval(0);
  EXPECT_TRUE(t.Enabled());
  Run(500);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100}));
  t.SetInterval(500);  // at 650
  Run(1100);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100, 1150, 1650}));
  EXPECT_TRUE(t.Enabled());
}

// Changing the interval of a timer that was never enabled leaves it stopped.
TEST_F(SimpleTimerTest, ChangingTheIntervalOfAStoppedTimerDoesNotStartIt) {
  std::vector<std::uint64_t> ticks;
  TSimpleTimer t(100, Recorder(ticks));
  t.SetInterval(50);
  Run(200);
  EXPECT_TRUE(ticks.empty());
  EXPECT_FALSE(t.Enabled());
}

// Trace: the tick at 100 is recorded, then the handler is removed. That kills the platform timer
// but keeps Enabled true.
TEST_F(SimpleTimerTest, RemovingTheHandlerSuspendsWithoutClearingEnabled) {
  std::vector<std::uint64_t> ticks;
  TSimpleTimer t(100, Recorder(ticks));
  t.SetEnabled(true);
  Run(100);
  t.SetOnTimer(nullptr);
  Run(300);
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_TRUE(t.Enabled());
  EXPECT_TRUE(fake->Timers().empty());
  // A new handler alone does not resume; Enabled := true does.
  t.SetOnTimer(Recorder(ticks));
  Run(300);
  EXPECT_EQ(ticks.size(), 1u);
  // Only here does the timer restart, so its next tick is at 800 and not at some earlier time
  // carried over from the old period.
  t.SetEnabled(true);  // at 700
  Run(100);
  EXPECT_EQ(ticks.back(), 800u);
}

// The handler sees Enabled already false, and 500 ms of running brings exactly one call.
TEST_F(SimpleTimerTest, OneShotStopsBeforeItsHandlerRuns) {
  bool enabledInHandler = true;
  int count = 0;
  TSimpleTimer t(100, [&](TSimpleTimer* s) {
    enabledInHandler = s->Enabled();
    ++count;
  });
  t.SetOneShot(true);
  t.SetEnabled(true);
  Run(500);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(enabledInHandler);
  EXPECT_FALSE(t.Enabled());
}

// The stopper disables itself in its tick at 50, and the other timer deletes itself in its tick at
// 70. A count of 2 shows that each ran once and that neither ran again after stopping or deletion.
TEST_F(SimpleTimerTest, HandlerMayStopOrDestroyItsOwnTimer) {
  int count = 0;
  TSimpleTimer stopper(50, [&](TSimpleTimer* s) {
    s->SetEnabled(false);
    ++count;
  });
  stopper.SetEnabled(true);
  auto* doomed = new TSimpleTimer();
  doomed->SetInterval(70);
  doomed->SetOnTimer([&](TSimpleTimer* s) {
    ++count;
    delete s;
  });
  doomed->SetEnabled(true);
  Run(300);
  EXPECT_EQ(count, 2);
}

// TimerWindow() is 0 while no timer exists. The first timer creates the window, later timers reuse
// it, and it survives until the last timer is destroyed.
TEST_F(SimpleTimerTest, TimersShareOneWindowThatLivesWithTheLastTimer) {
  std::vector<std::uint64_t> a, b;
  EXPECT_EQ(TimerWindow(), 0u);
  auto first = std::make_unique<TSimpleTimer>(30, Recorder(a));
  const HWND window = TimerWindow();
  ASSERT_NE(window, 0u);
  auto second = std::make_unique<TSimpleTimer>(50, Recorder(b));
  EXPECT_EQ(TimerWindow(), window);
  first->SetEnabled(true);
  second->SetEnabled(true);
  Run(100);
  // With 30 ms and 50 ms periods over 100 ms: 30, 60, 90 and 50, 100.
  EXPECT_EQ(a, (std::vector<std::uint64_t>{30, 60, 90}));
  EXPECT_EQ(b, (std::vector<std::uint64_t>{50, 100}));
  for (const auto& t : fake->Timers()) EXPECT_EQ(t.window, window);

  first.reset();
  EXPECT_TRUE(fake->IsWindow(window));
  Run(100);
  EXPECT_EQ(a.size(), 3u);
  // The remaining timer keeps going on the shared window, adding ticks at 150 and 200.
  EXPECT_EQ(b, (std::vector<std::uint64_t>{50, 100, 150, 200}));

  second.reset();
  EXPECT_FALSE(fake->IsWindow(window));
  EXPECT_EQ(TimerWindow(), 0u);
}

TEST_F(SimpleTimerTest, ATickAlreadyQueuedWhenStoppedIsNotDelivered) {
  int count = 0;
  TSimpleTimer t(10, [&](TSimpleTimer*) { ++count; });
  t.SetEnabled(true);
  // Advancing the clock without pumping leaves the due tick sitting in the queue. Disabling the
  // timer before the queue is pumped must drop that tick.
  fake->AdvanceClock(10);  // the tick is queued
  t.SetEnabled(false);
  app->ProcessMessages();
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace tv
