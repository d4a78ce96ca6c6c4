/*
 * Delays completions by counting ticks, each worth one packet, from the moment the current
 * conditions took effect. StartThrottle puts a record in suspended_ while its latency runs or
 * straight into the queue of its direction; elapsed ticks are then charged to the queued records,
 * and OnTimer completes those with no bytes left. Elapsed ticks are charged before new records or
 * conditions come in, and ArmTimer then sets the one timer from the updated queues. The controller
 * owns the interceptors by client id and copies the offline state of the clients into its default
 * one.
 */
#include "app/services/partitions/network_interceptor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/loader/net_errors.h"

namespace app {

namespace {

constexpr int64_t kMaxInt64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinInt64 = std::numeric_limits<int64_t>::min();
// Microseconds per millisecond of latency.
constexpr double kLatencyFactor = 1000.0;
// The most ticks a record is ever said to need.
constexpr int64_t kMaxTicksLeft = 0x10000;

// A finite number that is not negative; NaN and negatives are 0.
double NonNegative(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

// Microseconds of a non-negative number, truncated and saturated.
int64_t SaturatedMicroseconds(double value) {
  // As a double this literal is 2^63, one above the largest int64_t, so the test catches each
  // value the cast could not represent, infinity included.
  if (value >= 9223372036854775807.0) return kMaxInt64;
  return static_cast<int64_t>(value);
}

int64_t SaturatedMultiply(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  // On overflow the signs of the factors choose the limit: differing signs give the smallest
  // value, equal signs the largest.
  return (a < 0) != (b < 0) ? kMinInt64 : kMaxInt64;
}

}  // namespace

// The dividend is 1500 bytes times 1000000 microseconds, so 100000 bytes a second gives 15000
// microseconds. A rate of 3e9 would truncate to 0, which elsewhere means "no rate", so it is
// raised to 1.
base::Duration ThrottleTickLength(double throughput) {
  throughput = NonNegative(throughput);
  if (throughput == 0) return base::Duration();
  const int64_t length = SaturatedMicroseconds(1500000000.0 / throughput);
  return base::Duration::FromMicroseconds(std::max<int64_t>(length, 1));
}

// Parts of a microsecond are cut off: 0.0005 ms comes to 0.5 and becomes zero, which StartThrottle
// treats as no latency.
base::Duration LatencyLength(double latency) {
  latency = NonNegative(latency);
  return base::Duration::FromMicroseconds(SaturatedMicroseconds(latency * kLatencyFactor));
}

NetworkInterceptor::NetworkInterceptor(const base::TickClock* clock,
                                       base::RefPtr<base::TaskRunner> runner)
    : clock_(clock),
      conditions_(std::make_unique<NetworkConditions>()),
      timer_(false, false, clock) {
  if (runner != nullptr) timer_.SetTaskRunner(std::move(runner));
}

// Cuts the weak links before the members are destroyed, so holders see that the interceptor is
// gone.
NetworkInterceptor::~NetworkInterceptor() { weak_links_.Invalidate(); }

base::MonotonicTime NetworkInterceptor::Now() const {
  return clock_ != nullptr ? clock_->NowTicks() : base::MonotonicTime::Now();
}

bool NetworkInterceptor::IsThrottling() const {
  return !IsOffline() && (conditions_->latency != 0 || conditions_->download_throughput != 0 ||
                          conditions_->upload_throughput != 0);
}

// `conditions` must not be null, since it is read without a check. Records that still wait keep
// their remaining byte counts: one with 3000 bytes left needs 2 s at 1500 bytes a second, but 1 s
// after a change to 3000.
void NetworkInterceptor::UpdateConditions(std::unique_ptr<NetworkConditions> conditions) {
  const base::MonotonicTime now = Now();
  // Time already spent has to be charged with the old tick lengths and offset, which are
  // overwritten below.
  if (IsThrottling()) UpdateThrottled(now);
  // Numbers from scripts and peers may be anything: the tick arithmetic needs them >= 0.
  conditions->latency = NonNegative(conditions->latency);
  conditions->download_throughput = NonNegative(conditions->download_throughput);
  conditions->upload_throughput = NonNegative(conditions->upload_throughput);
  conditions_ = std::move(conditions);
  if (!IsThrottling()) {
    timer_.Stop();
    // Read once, so the three queues finish by the same flag even if a callback sets other
    // conditions.
    const bool offline = IsOffline();
    FinishRecords(&download_, offline);
    FinishRecords(&upload_, offline);
    FinishRecords(&suspended_, offline);
    return;
  }
  // The offset and both last ticks restart together. An old last tick against the new offset would
  // make the elapsed ticks negative and give bytes back to the records.
  offset_ = now;
  last_download_tick_ = 0;
  download_tick_length_ = ThrottleTickLength(conditions_->download_throughput);
  last_upload_tick_ = 0;
  upload_tick_length_ = ThrottleTickLength(conditions_->upload_throughput);
  latency_length_ = LatencyLength(conditions_->latency);
  ArmTimer(now);
}

// `result` is only carried along to the callback; `byte_count` alone decides how long the wait is.
int32_t NetworkInterceptor::StartThrottle(int32_t result, int64_t byte_count,
                                          base::MonotonicTime send_end, bool start, bool is_upload,
                                          const ThrottleCallback& callback) {
  if (result < 0) return result;
  if (IsOffline()) return is_upload ? result : runtime_base::kNetInternetDisconnected;
  const double throughput =
      is_upload ? conditions_->upload_throughput : conditions_->download_throughput;
  // This comes before the latency check, so latency holds back only records of a direction that
  // has a rate.
  if (throughput == 0) return result;
  ThrottleRecord record;
  record.result = result;
  record.byte_count = byte_count;
  record.is_upload = is_upload;
  record.callback = callback;
  const base::MonotonicTime now = Now();
  // Charges the elapsed ticks before the new record joins, so it does not profit from time before
  // its arrival.
  UpdateThrottled(now);
  if (start && !latency_length_.IsZero()) {
    record.send_end = send_end;
    suspended_.push_back(std::move(record));
    // A start record whose latency has already run out moves on to its queue here, without waiting
    // for the timer.
    UpdateSuspended(now);
  } else {
    (is_upload ? upload_ : download_).push_back(std::move(record));
  }
  ArmTimer(now);
  return runtime_base::kNetIoPending;
}

// The timer is left as set. If it then finds nothing due, OnTimer completes nothing and arms it
// again or stops it.
void NetworkInterceptor::StopThrottle(const ThrottleCallback& callback) {
  for (std::vector<ThrottleRecord>* records : {&download_, &upload_, &suspended_}) {
    std::erase_if(*records,
                  [&](const ThrottleRecord& record) { return record.callback == callback; });
  }
}

// The suspended records are released last, so they join a queue after it was charged and pay only
// with later ticks.
void NetworkInterceptor::UpdateThrottled(base::MonotonicTime now) {
  last_download_tick_ =
      UpdateThrottledRecords(now, &download_, last_download_tick_, download_tick_length_);
  last_upload_tick_ = UpdateThrottledRecords(now, &upload_, last_upload_tick_, upload_tick_length_);
  UpdateSuspended(now);
}

int64_t NetworkInterceptor::UpdateThrottledRecords(base::MonotonicTime now,
                                                   std::vector<ThrottleRecord>* records,
                                                   int64_t last_tick, base::Duration tick_length) {
  if (tick_length.IsZero()) return last_tick;
  // Ticks are counted from the offset, not from the previous update, so fractions are not lost.
  // With ticks of 1 s and updates at 0.6 s and 1.2 s, the counts are 0 and 1; adding up each
  // step's whole ticks would give 0.
  const int64_t new_tick = (now - offset_).ToMicroseconds() / tick_length.ToMicroseconds();
  // An idle queue still moves its last tick on, or the next record would be credited with the idle
  // time.
  if (records->empty()) return new_tick;
  // The records take the elapsed ticks in turn, one packet a tick, starting with the first.
  const int64_t ticks = new_tick - last_tick;
  const int64_t count = static_cast<int64_t>(records->size());
  // Five ticks over two records give 2 each and 1 extra: the first loses 4500 bytes and the second
  // 3000, and the rotation then puts the second in front.
  const int64_t each = ticks / count;
  const int64_t extra = ticks % count;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t packets = each + (i < extra ? 1 : 0);
    ThrottleRecord& record = (*records)[static_cast<size_t>(i)];
    // Whole packets are taken off, so a count can drop below 0: 10 bytes end at -1490 after one
    // tick, and the callback receives that number.
    record.byte_count -= SaturatedMultiply(packets, kThrottlePacketSize);
  }
  // The next turn belongs to the record after the last one served.
  std::rotate(records->begin(), records->begin() + extra, records->end());
  return new_tick;
}

// A record sent at 1000 ms under 500 ms of latency is released by the first update at or after
// 1500 ms. It joins the back of its queue.
void NetworkInterceptor::UpdateSuspended(base::MonotonicTime now) {
  const base::MonotonicTime baseline = now - latency_length_;
  std::vector<ThrottleRecord> still;
  for (ThrottleRecord& record : suspended_) {
    if (record.send_end <= baseline) {
      (record.is_upload ? upload_ : download_).push_back(std::move(record));
    } else {
      still.push_back(std::move(record));
    }
  }
  suspended_ = std::move(still);
}

// Finds when the first of the records will finish if none joins or leaves. With 4500 and 1500
// bytes queued, the first needs 1 + 2 * 2 = 5 ticks and the second 2 + 2 * 0 = 2, so the answer
// lies 2 ticks ahead.
base::MonotonicTime NetworkInterceptor::CalculateDesiredTime(
    const std::vector<ThrottleRecord>& records, int64_t last_tick,
    base::Duration tick_length) const {
  const int64_t count = static_cast<int64_t>(records.size());
  int64_t min_ticks_left = kMaxTicksLeft;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t byte_count = records[static_cast<size_t>(i)].byte_count;
    // Rounds up to whole packets, so 1501 bytes are 2. The first branch avoids the overflow that
    // adding 1499 to a huge count would cause.
    const int64_t packets_left = byte_count > kMaxInt64 - (kThrottlePacketSize - 1)
                                     ? kMaxInt64 / kThrottlePacketSize
                                     : (byte_count + kThrottlePacketSize - 1) / kThrottlePacketSize;
    // Record i is served at the (i+1)-th tick of each round of `count` ticks.
    const int64_t ticks_left =
        (i + 1) + SaturatedMultiply(count, std::max<int64_t>(packets_left - 1, 0));
    // The first record sets the minimum whatever its size, so a long wait is not cut to the
    // starting value.
    if (i == 0 || ticks_left < min_ticks_left) min_ticks_left = ticks_left;
  }
  const int64_t ticks =
      last_tick > kMaxInt64 - min_ticks_left ? kMaxInt64 : last_tick + min_ticks_left;
  return offset_ +
         base::Duration::FromMicroseconds(SaturatedMultiply(tick_length.ToMicroseconds(), ticks));
}

void NetworkInterceptor::ArmTimer(base::MonotonicTime now) {
  if (download_.empty() && upload_.empty() && suspended_.empty()) {
    timer_.Stop();
    return;
  }
  // Note: a direction without a rate never waits, so its records finish at once; it sets no
  // time, or the timer would fire at the start of the conditions again and again.
  if (download_tick_length_.IsZero()) FinishRecords(&download_, false);
  // Upload records can be waiting without a rate when new conditions dropped it in the meantime;
  // they complete with their own results.
  if (upload_tick_length_.IsZero()) FinishRecords(&upload_, false);
  base::MonotonicTime desired = base::MonotonicTime::Max();
  if (!download_.empty()) {
    desired = CalculateDesiredTime(download_, last_download_tick_, download_tick_length_);
  }
  if (!upload_.empty()) {
    desired =
        std::min(desired, CalculateDesiredTime(upload_, last_upload_tick_, upload_tick_length_));
  }
  if (!suspended_.empty()) {
    base::MonotonicTime earliest = base::MonotonicTime::Max();
    for (const ThrottleRecord& record : suspended_) earliest = std::min(earliest, record.send_end);
    // This wake-up only moves the record into its queue; OnTimer then arms the timer again for the
    // record's packets.
    desired = std::min(desired, earliest + latency_length_);
  }
  // No reachable time is left, because the queues were just emptied or their sums saturated.
  // Records still queued stay there until a later call changes the picture.
  if (desired.IsMax()) {
    timer_.Stop();
    return;
  }
  // A time already passed fires at once: the delay is never negative.
  const base::Duration delay = std::max(desired - now, base::Duration());
  timer_.Start(KILN_FROM_HERE, delay,
               base::BindOnce(&NetworkInterceptor::OnTimer, weak_links_.GetWeakLink()));
}

// Finished records leave the queues before a callback runs, so callbacks find the queues
// consistent. A firing that only ends a latency completes nothing.
void NetworkInterceptor::OnTimer() {
  const base::MonotonicTime now = Now();
  UpdateThrottled(now);
  std::vector<ThrottleRecord> finished;
  for (std::vector<ThrottleRecord>* records : {&download_, &upload_}) {
    std::vector<ThrottleRecord> waiting;
    for (ThrottleRecord& record : *records) {
      // Note: a record is done once all its bytes went through; waiting for the count to go
      // below 0 would leave a record of a whole number of packets at 0 with no tick left to
      // wait for, re-arming the timer at once for ever.
      (record.byte_count <= 0 ? finished : waiting).push_back(std::move(record));
    }
    *records = std::move(waiting);
  }
  // A callback may start or stop records of this interceptor, or destroy it.
  base::WeakLink<NetworkInterceptor> alive = GetWeakLink();
  for (ThrottleRecord& record : finished) record.callback.Run(record.result, record.byte_count);
  if (alive) ArmTimer(Now());
}

// The queue is emptied before the callbacks run, so records they start are not finished along with
// the old ones. Uploads keep their own result even offline, and the bytes left may still be above
// 0.
void NetworkInterceptor::FinishRecords(std::vector<ThrottleRecord>* records, bool offline) {
  std::vector<ThrottleRecord> taken = std::move(*records);
  records->clear();
  for (ThrottleRecord& record : taken) {
    const int32_t result =
        offline && !record.is_upload ? runtime_base::kNetInternetDisconnected : record.result;
    record.callback.Run(result, record.byte_count);
  }
}

// The default interceptor gets runner_ because the parameter has already been moved from; runner_
// is declared before default_ and is therefore set by then.
NetworkConditionsController::NetworkConditionsController(const base::TickClock* clock,
                                                         base::RefPtr<base::TaskRunner> runner)
    : clock_(clock),
      runner_(std::move(runner)),
      default_(std::make_unique<NetworkInterceptor>(clock_, runner_)) {}

NetworkConditionsController::~NetworkConditionsController() = default;

// An existing client keeps its interceptor object when its conditions change, so weak links to it
// stay valid until the conditions are cleared.
void NetworkConditionsController::SetConditions(const std::string& client_id,
                                                std::unique_ptr<NetworkConditions> conditions) {
  auto found = interceptors_.find(client_id);
  if (found == interceptors_.end()) {
    if (conditions == nullptr) return;
    auto interceptor = std::make_unique<NetworkInterceptor>(clock_, runner_);
    interceptor->UpdateConditions(std::move(conditions));
    interceptors_[client_id] = std::move(interceptor);
  } else if (conditions != nullptr) {
    found->second->UpdateConditions(std::move(conditions));
  } else {
    // Online and unthrottled first, so the waiting records complete with their own results.
    found->second->UpdateConditions(std::make_unique<NetworkConditions>());
    interceptors_.erase(client_id);
  }
  bool any_offline = false;
  for (const auto& [id, interceptor] : interceptors_) any_offline |= interceptor->IsOffline();
  // The flag is computed afresh over all clients, since clearing one of two offline clients must
  // leave the default offline. The default is touched only on a change and carries no rates, so it
  // never queues a record.
  if (any_offline != default_->IsOffline()) {
    auto offline = std::make_unique<NetworkConditions>();
    offline->offline = any_offline ? 1 : 0;
    default_->UpdateConditions(std::move(offline));
  }
}

// The pointer is borrowed: it ends when the client's conditions are cleared or the controller
// goes.
NetworkInterceptor* NetworkConditionsController::FindInterceptor(
    const std::string& client_id) const {
  auto found = interceptors_.find(client_id);
  return found == interceptors_.end() ? nullptr : found->second.get();
}

}  // namespace app
