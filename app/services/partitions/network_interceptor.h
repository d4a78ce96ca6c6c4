// NetworkInterceptor and NetworkConditionsController: the engine of emulated network conditions.
// An interceptor holds one set of conditions and delays the completion of reads and writes so
// that bytes flow at the set download and upload rates after the set latency, or fails downloads
// as disconnected while offline. The controller (one per partition) keeps one interceptor per
// client id and a default one that only ever carries the offline flag.
//
//   NetworkConditionsController controller;
//   controller.SetConditions("client", std::move(conditions));   // null clears them
//   NetworkInterceptor* interceptor = controller.FindInterceptor("client");
//   int result = interceptor->StartThrottle(bytes, total, send_end, start, false, callback);
//   // kNetIoPending: `callback` runs later with (result, bytes left); else the result at once
//
// Throttling counts packets of 1500 bytes, one per tick of each direction; the waiting records of
// a direction take the ticks in turn. Latency (milliseconds) holds a start record back until its
// send time plus the latency has passed. Rates are bytes per second. Negative or NaN numbers are
// taken as 0 when the conditions arrive, so no tick length or delay is ever negative.
//
// Everything belongs to the partition's network thread and takes no locks; the one timer of an
// interceptor fires on that thread. Transactions hold interceptors through weak links, since an
// interceptor dies when its client's conditions are cleared.

#ifndef APP_SERVICES_PARTITIONS_NETWORK_INTERCEPTOR_H_
#define APP_SERVICES_PARTITIONS_NETWORK_INTERCEPTOR_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/services/partitions/network_conditions.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/tasks/loop_timer.h"
#include "base/time/time_values.h"

namespace app {

// Bytes of one emulated packet.
inline constexpr int64_t kThrottlePacketSize = 1500;

// The length of one tick at `throughput` bytes per second: 0 for 0, else the time of one packet
// (at least 1 microsecond, at most the largest duration).
base::Duration ThrottleTickLength(double throughput);
// `latency` milliseconds as a duration, saturating.
base::Duration LatencyLength(double latency);

class NetworkInterceptor {
 public:
  // Called with (result, bytes left) when a delayed record finishes.
  using ThrottleCallback = base::Callback<void(int32_t, int64_t)>;

  struct ThrottleRecord {
    int32_t result = 0;
    int64_t byte_count = 0;
    base::MonotonicTime send_end;
    bool is_upload = false;
    ThrottleCallback callback;
  };

  // `clock` (may be null: the monotonic clock) must outlive the interceptor; `runner` (may be
  // null: the thread's) is where its timer fires.
  explicit NetworkInterceptor(const base::TickClock* clock = nullptr,
                              base::RefPtr<base::TaskRunner> runner = nullptr);
  NetworkInterceptor(const NetworkInterceptor&) = delete;
  NetworkInterceptor& operator=(const NetworkInterceptor&) = delete;
  ~NetworkInterceptor();

  // New conditions take effect now (tick 0); records waiting under the old ones are brought up to
  // date first, and all of them finish at once when the new ones are offline or do not throttle.
  void UpdateConditions(std::unique_ptr<NetworkConditions> conditions);

  // `result` at once when nothing throttles it (a negative result, an upload while offline, a
  // direction without a rate); kNetInternetDisconnected for a download while offline; else
  // kNetIoPending, and `callback` runs when the emulated link has carried `byte_count` bytes.
  int32_t StartThrottle(int32_t result, int64_t byte_count, base::MonotonicTime send_end,
                        bool start, bool is_upload, const ThrottleCallback& callback);
  // Forgets every waiting record whose callback shares `callback`'s state.
  void StopThrottle(const ThrottleCallback& callback);

  base::WeakLink<NetworkInterceptor> GetWeakLink() { return weak_links_.GetWeakLink(); }

  const NetworkConditions& conditions() const { return *conditions_; }
  bool IsOffline() const { return conditions_->offline != 0; }
  // Not offline, and some number is not 0.
  bool IsThrottling() const;

  // For tests: the queues and the timer.
  const std::vector<ThrottleRecord>& download_records() const { return download_; }
  const std::vector<ThrottleRecord>& upload_records() const { return upload_; }
  const std::vector<ThrottleRecord>& suspended_records() const { return suspended_; }
  bool timer_running() const { return timer_.IsRunning(); }
  // Brings the queues up to the clock's reading, as the next operation would.
  void UpdateQueuesForTesting() { UpdateThrottled(Now()); }
  base::Duration timer_delay() const { return timer_.CurrentDelay(); }

  // The interceptor's clock reading (send times given to StartThrottle are on this clock).
  base::MonotonicTime Now() const;

 private:
  void UpdateThrottled(base::MonotonicTime now);
  int64_t UpdateThrottledRecords(base::MonotonicTime now, std::vector<ThrottleRecord>* records,
                                 int64_t last_tick, base::Duration tick_length);
  void UpdateSuspended(base::MonotonicTime now);
  void ArmTimer(base::MonotonicTime now);
  base::MonotonicTime CalculateDesiredTime(const std::vector<ThrottleRecord>& records,
                                           int64_t last_tick, base::Duration tick_length) const;
  void OnTimer();
  void FinishRecords(std::vector<ThrottleRecord>* records, bool offline);

  const base::TickClock* const clock_;
  std::unique_ptr<NetworkConditions> conditions_;
  std::vector<ThrottleRecord> suspended_;
  std::vector<ThrottleRecord> download_;
  std::vector<ThrottleRecord> upload_;
  base::LoopTimer timer_;
  base::MonotonicTime offset_;
  base::Duration download_tick_length_;
  base::Duration upload_tick_length_;
  base::Duration latency_length_;
  int64_t last_download_tick_ = 0;
  int64_t last_upload_tick_ = 0;
  base::WeakLinkIssuerFor<NetworkInterceptor> weak_links_{this};
};

class NetworkConditionsController {
 public:
  explicit NetworkConditionsController(const base::TickClock* clock = nullptr,
                                       base::RefPtr<base::TaskRunner> runner = nullptr);
  NetworkConditionsController(const NetworkConditionsController&) = delete;
  NetworkConditionsController& operator=(const NetworkConditionsController&) = delete;
  ~NetworkConditionsController();

  // Sets (or with null clears) the conditions of `client_id`. Clearing completes the client's
  // waiting records with their own results and removes its interceptor. The default interceptor
  // is offline exactly while some client is.
  void SetConditions(const std::string& client_id, std::unique_ptr<NetworkConditions> conditions);

  // The interceptor of `client_id`, or null.
  NetworkInterceptor* FindInterceptor(const std::string& client_id) const;
  NetworkInterceptor* default_interceptor() const { return default_.get(); }
  bool empty() const { return interceptors_.empty(); }

 private:
  const base::TickClock* const clock_;
  const base::RefPtr<base::TaskRunner> runner_;
  std::unique_ptr<NetworkInterceptor> default_;
  std::unordered_map<std::string, std::unique_ptr<NetworkInterceptor>> interceptors_;
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_NETWORK_INTERCEPTOR_H_
