/*
 * Exercises tick values, the timer and the three sources on a clock moved by hand, so every
 * expected time is exact and nothing sleeps. ManualTimer ties the timer's notion of now to the
 * task runner that holds its posted tasks; advancing the runner therefore fires ticks at known
 * microseconds. Observer and RecordingClient note what reaches them, and the tests compare those
 * notes with grid arithmetic based on the 16666 microsecond default interval. The external source
 * needs no timer: its tests feed ticks and acks directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/graphics/delay_based_tick_timer.h"
#include "app/graphics/frame_tick_args.h"
#include "app/graphics/frame_tick_source.h"
#include "app/test/traced_json.h"
#include "base/tasks/test/manual_clock_task_runner.h"

namespace app {
namespace {

using base::Duration;
using base::MonotonicTime;

MonotonicTime At(int64_t us) { return MonotonicTime::FromMicroseconds(us); }
Duration Us(int64_t us) { return Duration::FromMicroseconds(us); }

// A timer on the manual clock of its runner.
class ManualTimer : public DelayBasedTickTimer {
 public:
  explicit ManualTimer(base::RefPtr<base::ManualClockTaskRunner> runner)
      : DelayBasedTickTimer(runner), runner_(runner) {}
  // Must read the same clock that runs the posted tasks, otherwise the computed delays and the
  // moments the tasks fire would drift apart.
  MonotonicTime Now() const override { return MonotonicTime() + runner_->Now(); }

 private:
  base::RefPtr<base::ManualClockTaskRunner> runner_;
};

class CountingClient : public TickTimerClient {
 public:
  void OnTimerTick() override { ++ticks; }
  int ticks = 0;
};

// Uses every tick unless told to drop them; notes what it got.
class Observer : public FrameTickObserverBase {
 public:
  std::vector<FrameTickArgs> ticks;
  bool use = true;

 protected:
  bool OnTickDerived(const FrameTickArgs& args) override {
    ticks.push_back(args);
    return use;
  }
};

TEST(FrameTickArgsTest, DefaultsAndTrace) {
  FrameTickArgs args;
  EXPECT_FALSE(args.IsValid());
  EXPECT_TRUE(args.on_critical_path);
  std::string json = Json(*args.AsTraceArgumentPayload());
  // The decimal point shows that times are traced as doubles, and -1 is the default interval that
  // makes the args invalid.
  EXPECT_NE(json.find("\"interval_us\":-1.0"), std::string::npos) << json;
  EXPECT_NE(json.find("\"tick_type\":\"INVALID\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"type\":\"frame.TickArgs\""), std::string::npos) << json;

  // Type 9 has no enumerator, and 0x80000001 does not fit a signed 32-bit integer: 2147483649 -
  // 4294967296 = -2147483647.
  FrameTickArgs odd(7, 0x80000001u, At(5), At(6), Us(1), static_cast<FrameTickType>(9));
  json = Json(*odd.AsTraceArgumentPayload());
  EXPECT_NE(json.find("\"tick_type\":\"???\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"sequence_number\":-2147483647"), std::string::npos) << json;

  FrameTickAck zero;
  EXPECT_EQ(zero, FrameTickAck(0, 0, 0, false));
  FrameTickAck initial = FrameTickAck::CreateDefault();
  EXPECT_EQ(initial.sequence_number, 1u);
  EXPECT_EQ(initial.latest_confirmed_sequence_number, 0u);
  EXPECT_EQ(initial.source_id, 0xffffffffu);
  EXPECT_TRUE(initial.has_damage);
}

TEST(DelayBasedTickTimerTest, NextTickFollowsTheTimebaseGrid) {
  // For the future timebase, stepping back from 50000 gives 33334 and then 16668; the first is the
  // earliest grid point after 20000. For timebase -5 and interval 10 the points around 0 are -5
  // and 5, so rounding the negative offset the wrong way would show up here.
  struct {
    int64_t timebase, interval, now, next;
  } cases[] = {
      {0, 16666, 20000, 33332},      // the next grid point
      {10000, 16666, 10000, 26666},  // on the grid: never the current time
      {50000, 16666, 20000, 33334},  // a timebase in the future
      {0, 0, 20000, 20000},          // interval 0: now, with no delay
      {-5, 10, 0, 5},                // a timebase in the past with a negative remainder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
    ManualTimer timer(runner);
    timer.timebase = At(c.timebase);
    timer.interval = Us(c.interval);
    timer.PostNextTick(At(c.now));
    EXPECT_EQ(timer.next_tick_time(), At(c.next));
    // The runner's clock is still at 0 in each case, so this also proves that the delay is
    // measured from the time passed to PostNextTick.
    EXPECT_EQ(runner->NextDelay(), Us(c.next - c.now));
  }
}

TEST(DelayBasedTickTimerTest, TicksOnTheManualClockAndStopsWhenDeactivated) {
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  CountingClient client;
  ManualTimer timer(runner);
  timer.client = &client;
  // Before its first activation the timer reports a last tick one interval before time zero; after
  // a deactivation, checked further down, it reports zero itself.
  EXPECT_EQ(timer.last_tick_time(), At(-16666));
  runner->AdvanceBy(Us(20000));
  timer.SetActive(true);
  EXPECT_EQ(timer.next_tick_time(), At(33332));
  // 20000 + 13332 lands exactly on the grid point 33332, and the following tick is then due at
  // 33332 + 16666 = 49998.
  runner->AdvanceBy(Us(13332));
  EXPECT_EQ(client.ticks, 1);
  EXPECT_EQ(timer.last_tick_time(), At(33332));
  EXPECT_EQ(timer.next_tick_time(), At(49998));

  timer.SetActive(false);
  EXPECT_EQ(timer.last_tick_time(), MonotonicTime());
  EXPECT_EQ(timer.next_tick_time(), MonotonicTime());
  // Long enough to cover several intervals, so a task that had survived the deactivation would
  // have raised the count.
  runner->AdvanceBy(Us(100000));
  EXPECT_EQ(client.ticks, 1);  // the pending tick was cancelled
  timer.SetActive(false);      // changes nothing
  EXPECT_EQ(client.ticks, 1);

  // A timer destroyed with a tick posted leaves a task that does nothing.
  {
    ManualTimer doomed(runner);
    doomed.client = &client;
    doomed.SetActive(true);
  }
  // The runner still holds the task posted by the destroyed timer; advancing past its due time
  // runs it with its timer gone.
  runner->AdvanceBy(Us(100000));
  EXPECT_EQ(client.ticks, 1);
}

TEST(BackToBackTickSourceTest, TicksAgainOnlyTheObserverThatFinished) {
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  BackToBackTickSource source(std::make_unique<ManualTimer>(runner));
  Observer a, b;
  source.AddObserver(&a);
  source.AddObserver(&b);
  EXPECT_EQ(runner->NextDelay(), Duration());  // posted with no delay
  // Both observers were made pending by AddObserver, so a single tick, number 1, serves them
  // together and leaves the timer idle.
  runner->RunUntilIdle();
  ASSERT_EQ(a.ticks.size(), 1u);
  ASSERT_EQ(b.ticks.size(), 1u);
  EXPECT_EQ(a.ticks[0].sequence_number, 1u);
  EXPECT_EQ(a.ticks[0].interval, kDefaultTickInterval);
  EXPECT_FALSE(source.timer().active());

  // An all-zero ack is enough, because this source only cares who finished. Only the first
  // observer becomes pending, so the second stays at one tick.
  source.DidFinishFrame(&a, FrameTickAck());
  runner->RunUntilIdle();
  EXPECT_EQ(a.ticks.size(), 2u);
  EXPECT_EQ(b.ticks.size(), 1u);
  EXPECT_EQ(a.ticks[1].sequence_number, 2u);

  // Removing the last pending observer stops the timer though another stays registered.
  source.DidFinishFrame(&b, FrameTickAck());
  EXPECT_TRUE(source.timer().active());
  source.RemoveObserver(&b);
  EXPECT_FALSE(source.timer().active());
  Observer stranger;
  source.DidFinishFrame(&stranger, FrameTickAck());  // not an observer: ignored
  EXPECT_FALSE(source.timer().active());
}

TEST(DelayBasedTickSourceTest, MissedTicksAndHalfIntervalRule) {
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  DelayBasedTickSource source(std::make_unique<ManualTimer>(runner));
  // An interval of 0 with no authoritative one set selects the default.
  source.OnUpdateVSyncParameters(At(0), Duration());
  EXPECT_EQ(source.timer().interval, kDefaultTickInterval);
  runner->AdvanceBy(Us(20000));
  Observer early;
  source.AddObserver(&early);  // mid-interval: the tick at 16666 is replayed as missed
  ASSERT_EQ(early.ticks.size(), 1u);
  EXPECT_EQ(early.ticks[0].type, FrameTickType::kMissed);
  EXPECT_EQ(early.ticks[0].frame_time, At(16666));
  EXPECT_EQ(early.ticks[0].deadline, At(33332));

  // A second observer that already used a tick within half an interval is not ticked again.
  Observer recent;
  // Called directly to give the observer a last used time of 12000 from an unrelated source. Half
  // an interval later is 20333, which is past the missed tick at 16666, so joining brings no
  // replay.
  recent.OnTick(
      FrameTickArgs(99, 1, At(12000), At(20000), kDefaultTickInterval, FrameTickType::kRegular));
  // Empties only the notes; the last used args stay in the base class and still drive the
  // half-interval check.
  recent.ticks.clear();
  source.AddObserver(&recent);
  EXPECT_TRUE(recent.ticks.empty());

  runner->AdvanceBy(Us(13332));  // the tick at 33332
  ASSERT_EQ(early.ticks.size(), 2u);
  EXPECT_EQ(early.ticks[1].type, FrameTickType::kRegular);
  EXPECT_EQ(early.ticks[1].frame_time, At(33332));
  // 33332 lies beyond the 20333 limit, so this observer now receives its first tick from the
  // source.
  EXPECT_EQ(recent.ticks.size(), 1u);

  source.SetAuthoritativeVSyncInterval(Us(10000));
  // Reports 16666 after 10000 was made authoritative, to show that a later update cannot displace
  // it.
  source.OnUpdateVSyncParameters(At(0), Us(16666));
  EXPECT_EQ(source.timer().interval, Us(10000));
  source.RemoveObserver(&early);
  source.RemoveObserver(&recent);
  EXPECT_FALSE(source.timer().active());
}

class RecordingClient : public FrameTickSourceClient {
 public:
  void OnNeedsTicks(bool needed) override { needs.push_back(needed); }
  void OnDidFinishFrame(const FrameTickAck& ack) override { acks.push_back(ack); }
  std::vector<bool> needs;
  std::vector<FrameTickAck> acks;
};

TEST(ExternalTickSourceTest, AcknowledgesFramesAndIgnoresForeignAcks) {
  RecordingClient client;
  ExternalTickSource source(&client);
  Observer a, b;
  source.AddObserver(&a);
  source.AddObserver(&b);
  // Two observers joined but the client was told once: only the change from none to one asks for
  // ticks.
  EXPECT_EQ(client.needs, std::vector<bool>{true});

  FrameTickArgs tick(5, 10, At(1000), At(2000), kDefaultTickInterval, FrameTickType::kRegular);
  source.OnTick(tick);
  EXPECT_EQ(a.ticks.size(), 1u);
  EXPECT_TRUE(source.frame_active());
  // An ack for another source or sequence number counts for nothing.
  source.DidFinishFrame(&a, FrameTickAck(6, 10, 10, true));
  source.DidFinishFrame(&a, FrameTickAck(5, 9, 9, true));
  EXPECT_TRUE(client.acks.empty());
  // The first valid ack, yet the frame stays open because the second observer has not finished.
  source.DidFinishFrame(&a, FrameTickAck(5, 10, 10, false));
  EXPECT_TRUE(client.acks.empty());
  source.DidFinishFrame(&b, FrameTickAck(5, 10, 10, true));
  ASSERT_EQ(client.acks.size(), 1u);
  // Damage is combined with a logical or: false from one observer and true from the other give
  // true. Both confirmed 10, so the minimum is 10 as well.
  EXPECT_EQ(client.acks[0], FrameTickAck(5, 10, 10, true));

  // A tick while a frame is open acknowledges the open frame at once.
  source.OnTick(
      FrameTickArgs(5, 11, At(2000), At(3000), kDefaultTickInterval, FrameTickType::kRegular));
  // Only one observer finishes tick 11, so the frame is still open when tick 12 arrives and forces
  // its acknowledgement.
  source.DidFinishFrame(&a, FrameTickAck(5, 11, 11, false));
  source.OnTick(
      FrameTickArgs(5, 12, At(3000), At(4000), kDefaultTickInterval, FrameTickType::kRegular));
  ASSERT_EQ(client.acks.size(), 2u);
  EXPECT_EQ(client.acks[1].sequence_number, 11u);
  EXPECT_EQ(client.acks[1].latest_confirmed_sequence_number, 10u);  // b confirmed only 10

  // An observer that joins late gets the last tick as missed.
  Observer late;
  source.AddObserver(&late);
  ASSERT_EQ(late.ticks.size(), 1u);
  EXPECT_EQ(late.ticks[0].type, FrameTickType::kMissed);
  EXPECT_EQ(late.ticks[0].sequence_number, 12u);

  source.RemoveObserver(&a);
  source.RemoveObserver(&b);
  // Frame 12 is still open up to here. Removing the last observer finishes it, and the client is
  // then told that ticks are no longer needed.
  source.RemoveObserver(&late);
  EXPECT_EQ(client.needs, (std::vector<bool>{true, false}));
}

TEST(ExternalTickSourceTest, ManyObserversKeepTheirConfirmations) {
  RecordingClient client;
  ExternalTickSource source(&client);
  // Sized up front and never grown, since the source keeps the address of each element and a
  // reallocation would move them.
  std::vector<Observer> observers(6);
  for (Observer& o : observers) source.AddObserver(&o);
  source.OnTick(FrameTickArgs(3, 20, At(1), At(2), kDefaultTickInterval, FrameTickType::kRegular));
  for (size_t i = 0; i < observers.size(); ++i) {
    // Five observers confirm 20 and the one at index 4 confirms 17, so the combined number is
    // min(20, 17) = 17. It sits in the middle to show that later, higher confirmations do not hide
    // it.
    source.DidFinishFrame(&observers[i], FrameTickAck(3, 20, i == 4 ? 17 : 20, false));
  }
  // One ack for six observers: the first five finishes leave the frame open and the sixth closes
  // it.
  ASSERT_EQ(client.acks.size(), 1u);
  EXPECT_EQ(client.acks[0].latest_confirmed_sequence_number, 17u);
}

}  // namespace
}  // namespace app
