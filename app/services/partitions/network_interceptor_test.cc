/*
 * Checks the tick arithmetic, the interceptor's queues and the per-client controller on a manual
 * clock that also fires the timers. Most cases use 1500 bytes a second, where one packet takes
 * exactly one second, so expected times can be read off the byte counts. Callbacks append a tag,
 * the result and the bytes left to a list, which shows which record completed and how; the queue
 * accessors show what still waits. Conditions are set before records start, and time moves only
 * through the runner.
 */
#include "app/services/partitions/network_interceptor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

using runtime_base::kNetInternetDisconnected;
using runtime_base::kNetIoPending;

// The manual runner's clock as the interceptor's tick clock.
class InterceptorClock final : public base::TickClock {
 public:
  explicit InterceptorClock(base::ManualClockTaskRunner* runner) : runner_(runner) {}
  // The offset of one second is constant, so differences between readings equal the time the
  // runner was advanced.
  base::MonotonicTime NowTicks() const override {
    return base::MonotonicTime::FromMicroseconds(1000000 + runner_->Now().ToMicroseconds());
  }

 private:
  base::ManualClockTaskRunner* runner_;
};

// Latency is in milliseconds and both rates are in bytes per second; a rate of 0 leaves its
// direction unthrottled.
std::unique_ptr<NetworkConditions> MakeConditions(bool offline, double latency, double download,
                                                  double upload) {
  auto conditions = std::make_unique<NetworkConditions>();
  conditions->offline = offline ? 1 : 0;
  conditions->latency = latency;
  conditions->download_throughput = download;
  conditions->upload_throughput = upload;
  return conditions;
}

class NetworkInterceptorTest : public testing::Test {
 protected:
  // A callback that records (result, bytes left) under `tag`.
  NetworkInterceptor::ThrottleCallback Recorder(int tag) {
    // Each call binds a separate callback state, which is what lets StopThrottle tell one record
    // from another.
    return base::BindRepeating(
        [](std::vector<std::vector<int64_t>>* done, int tag, int32_t result, int64_t bytes) {
          done->push_back({tag, result, bytes});
        },
        &done_, tag);
  }
  base::MonotonicTime Now() const { return clock_.NowTicks(); }

  // The runner and clock are declared first because the interceptor uses both and must be
  // destroyed before them.
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  InterceptorClock clock_{runner_.get()};
  NetworkInterceptor interceptor_{&clock_, runner_};
  std::vector<std::vector<int64_t>> done_;
};

TEST(ThrottleArithmeticTest, TickAndLatencyLengthsAreNeverNegativeAndSaturate) {
  struct Case {
    double throughput;
    int64_t tick_us;
  } ticks[] = {
      {0, 0},
      {1500, 1000000},
      {1500000, 1000},
      {3e9, 1},
      {-5, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1e-300, std::numeric_limits<int64_t>::max()},
  };
  // The edge rows: 3e9 gives half a microsecond, which is raised to 1, and 1e-300 makes the
  // quotient overflow to infinity, which saturates. Negative and NaN rates count as no rate.
  for (const Case& c : ticks) {
    SCOPED_TRACE(c.throughput);
    EXPECT_EQ(ThrottleTickLength(c.throughput).ToMicroseconds(), c.tick_us);
  }
  EXPECT_EQ(LatencyLength(250).ToMicroseconds(), 250000);
  EXPECT_EQ(LatencyLength(-1).ToMicroseconds(), 0);
  EXPECT_EQ(LatencyLength(std::numeric_limits<double>::quiet_NaN()).ToMicroseconds(), 0);
  // Here the product 1e303 is still a finite double, but far beyond what the duration can count.
  EXPECT_EQ(LatencyLength(1e300).ToMicroseconds(), std::numeric_limits<int64_t>::max());
}

// Three records and seven ticks: each loses two packets, the first a third, and the turn moves
// on by one.
TEST_F(NetworkInterceptorTest, RecordsTakeTheTicksInTurn) {
  interceptor_.UpdateConditions(MakeConditions(false, 0, 1500, 0));  // one packet a second
  for (int tag = 0; tag < 3; ++tag) {
    EXPECT_EQ(interceptor_.StartThrottle(100 + tag, 100000, Now(), false, false, Recorder(tag)),
              kNetIoPending);
  }
  // Each record needs 67 packets, so no timer is due within these seven ticks.
  runner_->AdvanceBy(base::Duration::FromSeconds(7));
  // Without a firing or another operation the queues still hold their old counts, so they are
  // brought up to date by hand.
  interceptor_.UpdateQueuesForTesting();
  const auto& records = interceptor_.download_records();
  ASSERT_EQ(records.size(), 3u);
  // Rotated left by 7 % 3 = 1: the record that lost three packets is now last.
  EXPECT_EQ(records[0].byte_count, 100000 - 2 * 1500);
  EXPECT_EQ(records[1].byte_count, 100000 - 2 * 1500);
  EXPECT_EQ(records[2].byte_count, 100000 - 3 * 1500);
  // The results identify the records: 101 and 102 have moved forward, and 100, which took the
  // extra tick, is at the back.
  EXPECT_EQ(records[0].result, 101);
  EXPECT_EQ(records[1].result, 102);
  EXPECT_EQ(records[2].result, 100);
  EXPECT_TRUE(done_.empty());
}

TEST_F(NetworkInterceptorTest, PacketsNeededAndTheTimeTheyTake) {
  struct Case {
    int64_t bytes;
    // Sizes round up to whole packets, so 1501 bytes take two ticks. Even 0 bytes wait for one,
    // because a record is served at a tick at the earliest.
    int64_t seconds;  // at one packet a second
  } cases[] = {{1, 1}, {1500, 1}, {1501, 2}, {4500, 3}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    done_.clear();
    // Setting the conditions again starts the tick count at the present moment, so each case
    // begins on a tick boundary.
    interceptor_.UpdateConditions(MakeConditions(false, 0, 1500, 0));
    ASSERT_EQ(interceptor_.StartThrottle(7, c.bytes, Now(), false, false, Recorder(1)),
              kNetIoPending);
    EXPECT_EQ(interceptor_.timer_delay(), base::Duration::FromSeconds(c.seconds));
    runner_->AdvanceBy(base::Duration::FromSeconds(c.seconds) -
                       base::Duration::FromMicroseconds(1));
    EXPECT_TRUE(done_.empty()) << "not before its last packet";
    runner_->AdvanceBy(base::Duration::FromMicroseconds(1));
    ASSERT_EQ(done_.size(), 1u);
    EXPECT_EQ(done_[0][1], 7) << "the record's own result";
    // Whole packets are charged, so the rest is 0 for 4500 bytes but -1499 for a single byte.
    EXPECT_LE(done_[0][2], 0) << "every byte went through";
  }
}

TEST_F(NetworkInterceptorTest, DirectionsOfflineAndLatency) {
  // Throughput 0 leaves its direction alone while the other is throttled.
  interceptor_.UpdateConditions(MakeConditions(false, 0, 1500, 0));
  EXPECT_EQ(interceptor_.StartThrottle(5, 3000, Now(), false, true, Recorder(1)), 5);
  EXPECT_EQ(interceptor_.StartThrottle(-3, 3000, Now(), false, false, Recorder(1)), -3)
      << "errors pass untouched";
  // Latency 0: a start record is queued at once, never suspended.
  EXPECT_EQ(interceptor_.StartThrottle(5, 10, Now(), true, false, Recorder(2)), kNetIoPending);
  EXPECT_TRUE(interceptor_.suspended_records().empty());
  EXPECT_EQ(interceptor_.download_records().size(), 1u);

  // With latency a start record waits for its send time plus the latency.
  interceptor_.UpdateConditions(MakeConditions(false, 500, 1500, 0));
  EXPECT_EQ(interceptor_.StartThrottle(5, 10, Now(), true, false, Recorder(3)), kNetIoPending);
  EXPECT_EQ(interceptor_.suspended_records().size(), 1u);
  // The timer fires for the end of the latency, half a second before the first packet is due, and
  // moves record 3 into the download queue.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(500));
  EXPECT_TRUE(interceptor_.suspended_records().empty());

  // Offline fails downloads and the waiting download records; uploads pass.
  done_.clear();
  ASSERT_EQ(interceptor_.StartThrottle(5, 1500000, Now(), false, false, Recorder(4)),
            kNetIoPending);
  // Records 2, 3 and 4 are all still queued, since only half a tick has passed, so each of them
  // finishes as disconnected.
  interceptor_.UpdateConditions(MakeConditions(true, 0, 0, 0));
  ASSERT_FALSE(done_.empty());
  for (const auto& record : done_) EXPECT_EQ(record[1], kNetInternetDisconnected);
  EXPECT_EQ(interceptor_.StartThrottle(5, 10, Now(), false, false, Recorder(5)),
            kNetInternetDisconnected);
  EXPECT_EQ(interceptor_.StartThrottle(5, 10, Now(), false, true, Recorder(5)), 5);
  EXPECT_FALSE(interceptor_.timer_running());
}

TEST_F(NetworkInterceptorTest, NegativeAndNaNNumbersAreZeroAndStopForgetsRecords) {
  interceptor_.UpdateConditions(
      MakeConditions(false, -10, -1500, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(interceptor_.conditions().latency, 0);
  EXPECT_EQ(interceptor_.conditions().download_throughput, 0);
  EXPECT_EQ(interceptor_.conditions().upload_throughput, 0);
  // With all three numbers reduced to 0 nothing throttles, so even a start record gets its result
  // at once.
  EXPECT_EQ(interceptor_.StartThrottle(9, 10, Now(), true, false, Recorder(1)), 9);

  interceptor_.UpdateConditions(MakeConditions(false, 0, 1500, 1500));
  NetworkInterceptor::ThrottleCallback kept = Recorder(1);
  ASSERT_EQ(interceptor_.StartThrottle(1, 10, Now(), false, false, kept), kNetIoPending);
  ASSERT_EQ(interceptor_.StartThrottle(2, 10, Now(), false, true, Recorder(2)), kNetIoPending);
  // `kept` shares its state with the copy in the download record, so that record is dropped while
  // the upload under another callback stays.
  interceptor_.StopThrottle(kept);
  EXPECT_TRUE(interceptor_.download_records().empty());
  EXPECT_EQ(interceptor_.upload_records().size(), 1u);
  // The upload's 10 bytes need one tick; five seconds would also have been enough for the stopped
  // download to show up.
  runner_->AdvanceBy(base::Duration::FromSeconds(5));
  ASSERT_EQ(done_.size(), 1u);
  EXPECT_EQ(done_[0][0], 2);
}

TEST_F(NetworkInterceptorTest, TimeSumsSaturateAndADelayIsNeverNegative) {
  // A rate so low a packet takes longer than the clock can count: the record waits for good and
  // no timer is set for a time that cannot come.
  interceptor_.UpdateConditions(MakeConditions(false, 0, 1e-300, 0));
  ASSERT_EQ(interceptor_.StartThrottle(1, 1 << 30, Now(), false, false, Recorder(1)),
            kNetIoPending);
  // The tick length is already the largest duration, so the finishing time saturates to the
  // maximum, which ArmTimer takes as no time at all.
  EXPECT_FALSE(interceptor_.timer_running());
  runner_->AdvanceBy(base::Duration::FromSeconds(100000));
  EXPECT_TRUE(done_.empty());
  EXPECT_EQ(interceptor_.download_records().size(), 1u);
  // A latency past the clock's end.
  interceptor_.UpdateConditions(MakeConditions(false, 1e300, 1500, 0));
  EXPECT_GE(interceptor_.timer_delay(), base::Duration());

  // A send time long past: due at once, never a delay below 0 (nor its magnitude).
  NetworkInterceptor fresh(&clock_, runner_);
  fresh.UpdateConditions(MakeConditions(false, 10, 1500, 0));
  runner_->AdvanceBy(base::Duration::FromSeconds(30));
  ASSERT_EQ(
      fresh.StartThrottle(1, 10, Now() - base::Duration::FromSeconds(20), true, false, Recorder(2)),
      kNetIoPending);
  EXPECT_TRUE(fresh.suspended_records().empty()) << "its latency has passed";
  EXPECT_GE(fresh.timer_delay(), base::Duration());
  // The 30 idle ticks are not credited to the record. It is due at tick 31, exactly one second
  // away.
  EXPECT_LE(fresh.timer_delay(), base::Duration::FromSeconds(1));
}

// 1 MB at 100 KB/s takes 10 s of the manual clock, within one tick.
TEST_F(NetworkInterceptorTest, AMegabyteAtAHundredKilobytesASecond) {
  interceptor_.UpdateConditions(MakeConditions(false, 0, 100000, 0));
  ASSERT_EQ(interceptor_.StartThrottle(1000000, 1000000, Now(), false, false, Recorder(1)),
            kNetIoPending);
  // A tick is 15 ms, and 1000000 bytes make 667 packets, so the record is due at 667 * 15 ms =
  // 10.005 s. The checks stand on either side of that, at 9.97 s and 10.015 s.
  const base::Duration tick = ThrottleTickLength(100000);
  runner_->AdvanceBy(base::Duration::FromSeconds(10) - tick - tick);
  EXPECT_TRUE(done_.empty());
  runner_->AdvanceBy(tick + tick + tick);
  ASSERT_EQ(done_.size(), 1u);
  EXPECT_EQ(done_[0][1], 1000000);
}

TEST(NetworkConditionsControllerTest, ClientsAndTheDefaultInterceptor) {
  auto runner = base::MakeRefCounted<base::ManualClockTaskRunner>();
  InterceptorClock clock(runner.get());
  NetworkConditionsController controller(&clock, runner);
  // Null conditions for a client without an interceptor must not create one.
  controller.SetConditions("nobody", nullptr);
  EXPECT_TRUE(controller.empty()) << "clearing an unknown client changes nothing";

  controller.SetConditions("a", MakeConditions(true, 0, 0, 0));
  controller.SetConditions("b", MakeConditions(true, 0, 0, 0));
  EXPECT_TRUE(controller.default_interceptor()->IsOffline());
  controller.SetConditions("a", nullptr);
  EXPECT_TRUE(controller.default_interceptor()->IsOffline()) << "b is still offline";

  // Clearing a throttled client completes its waiting records with their own results.
  controller.SetConditions("c", MakeConditions(false, 0, 1500, 0));
  std::vector<int32_t> results;
  NetworkInterceptor* c = controller.FindInterceptor("c");
  ASSERT_NE(c, nullptr);
  // Clearing the conditions destroys the interceptor and leaves `c` dangling, so its end is
  // observed through the weak link.
  base::WeakLink<NetworkInterceptor> link = c->GetWeakLink();
  ASSERT_EQ(c->StartThrottle(42, 1 << 20, clock.NowTicks(), false, false,
                             base::BindRepeating([](std::vector<int32_t>* out, int32_t result,
                                                    int64_t) { out->push_back(result); },
                                                 &results)),
            kNetIoPending);
  // Nearly all of the record's bytes are still outstanding, yet it completes with 42, because
  // unthrottled conditions are applied before the interceptor is erased.
  controller.SetConditions("c", nullptr);
  EXPECT_EQ(results, std::vector<int32_t>{42});
  EXPECT_FALSE(link) << "the interceptor went with its client";

  // Client b was the last one offline, so this is the call that must switch the default back.
  controller.SetConditions("b", nullptr);
  EXPECT_FALSE(controller.default_interceptor()->IsOffline())
      << "the last offline client went: the default is online again";
}

}  // namespace
}  // namespace app
