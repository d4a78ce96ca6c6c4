// Injected delays: named points where the program can be told to wait, so that the system can be
// watched with one step made slow.
//
//   static std::atomic<base::InjectedDelay*> cache{nullptr};
//   base::InjectedDelay* delay = base::LookupInjectedDelayCached("Cache.Load", &cache);
//   delay->Begin();
//   Load();
//   delay->End();                    // busy-waits until the configured time since Begin passed
//   {
//     base::ScopedInjectedDelay overlapping("Net.Read", &other_cache);   // spans in many threads
//   }
//
// Trace settings give a delay its duration and mode ("pause(Cache.Load;0.25;onetime)" in a
// filter text) each time recording starts; without a duration every operation returns at once
// after one read. The registry holds at most 32 delays for the process; further names get a null
// delay that never waits. Delays are never removed, so a looked-up delay stays valid for the life
// of the process. Each delay's state is guarded by its own lock; waiting happens outside it.

#ifndef BASE_TRACE_INJECTED_DELAY_H_
#define BASE_TRACE_INJECTED_DELAY_H_

#include <stdint.h>

#include <atomic>
#include <string>

#include "base/sync/lock_word.h"
#include "base/text/string_span.h"

namespace base {

// The category of the trace scope around each wait.
inline constexpr char kInjectedDelayCategory[] = "kiln.injected_delay";

class InjectedDelayClock {
 public:
  // Monotonic microseconds.
  virtual int64_t Now() = 0;

 protected:
  ~InjectedDelayClock() = default;
};

class InjectedDelay {
 public:
  static constexpr int32_t kModeEvery = 0;      // every span waits
  static constexpr int32_t kModeFirstOnly = 1;  // only the first span ever waits
  static constexpr int32_t kModeAlternate = 2;  // spans 1, 3, 5, ... wait
  // The names of the modes in the settings, in mode order.
  static constexpr char kModeNames[3][12] = {"always", "onetime", "every-other"};
  // The mode of a name, or -1.
  static int32_t ModeFromName(StringSpan name);

  InjectedDelay() = default;
  InjectedDelay(const InjectedDelay&) = delete;
  InjectedDelay& operator=(const InjectedDelay&) = delete;

  // Stores the duration (0 switches the delay off) and restarts the span counting.
  void SetWaitLength(int64_t microseconds);
  void SetMode(int32_t mode);

  // Opens a span; only the outermost of nested spans decides whether to wait.
  void Begin();
  // Closes a span; the outermost one waits until its release time. Without a Begin, nothing.
  void End();
  // For spans that overlap in several threads: the caller keeps its own release time (0: no
  // wait) instead of the delay.
  void BeginOverlapping(int64_t* release_time);
  void EndOverlapping(int64_t release_time);

  const std::string& name() const { return name_; }
  int64_t wait_length() const { return wait_length_.load(std::memory_order_relaxed); }
  int32_t mode();
  int32_t span_count();

 private:
  friend class InjectedDelayRegistry;

  // With the lock held: whether the span now asking waits.
  bool SpanWaits();
  void WaitUntil(int64_t release_time);

  LockWord lock_;
  int32_t mode_ = kModeEvery;
  std::string name_;
  int32_t open_depth_ = 0;
  int32_t span_count_ = 0;
  int64_t release_time_ = 0;
  std::atomic<int64_t> wait_length_{0};
  std::atomic<InjectedDelayClock*> clock_{nullptr};
};

class InjectedDelayRegistry : public InjectedDelayClock {
 public:
  static constexpr int32_t kMaxDelays = 32;

  static InjectedDelayRegistry* Instance();

  // The delay of `name`, made on first use; the null delay once 32 names are in use.
  InjectedDelay* Lookup(const char* name);
  // Switches every delay off and gives it back the registry as its clock.
  void ClearAll();

  // Makes `delay` read `clock` (tests).
  static void SetClockForTesting(InjectedDelay* delay, InjectedDelayClock* clock);

  InjectedDelay* null_delay() { return &null_delay_; }

  // InjectedDelayClock:
  int64_t Now() override;

 private:
  InjectedDelayRegistry();

  LockWord lock_;
  InjectedDelay delays_[kMaxDelays];
  InjectedDelay null_delay_;
  std::atomic<int32_t> used_slots_{0};
};

// The delay in the caller's cache slot, filled by Lookup on first use.
InjectedDelay* LookupInjectedDelayCached(const char* name, std::atomic<InjectedDelay*>* cache);

// An overlapping span for the life of the object.
class ScopedInjectedDelay {
 public:
  ScopedInjectedDelay(const char* name, std::atomic<InjectedDelay*>* cache);
  ScopedInjectedDelay(const ScopedInjectedDelay&) = delete;
  ScopedInjectedDelay& operator=(const ScopedInjectedDelay&) = delete;
  ~ScopedInjectedDelay();

 private:
  InjectedDelay* delay_;
  int64_t release_time_ = 0;
};

}  // namespace base

#endif  // BASE_TRACE_INJECTED_DELAY_H_
