/*
 * Turns named delays into busy waits: a caller finds its delay once, opens a span, does its work
 * and closes the span, which then spins until the release time fixed at the opening. A span that
 * waits thus takes at least the set length, and work that already ran longer is not slowed
 * further. Lookup hands out slots of one process-wide registry, which is also the default clock of
 * its delays. Registry code that needs both locks takes the registry's lock before a delay's.
 */
#include "base/trace/injected_delay.h"

#include <sched.h>
#include <string.h>

#include "base/sync/held_lock.h"
#include "base/time/saturated_arithmetic.h"
#include "base/time/time_values.h"
#include "base/trace/trace_scope.h"

namespace base {
namespace {

// 0 none, 1 being created, else the registry.
constinit std::atomic<uintptr_t> g_registry_word{0};

}  // namespace

int32_t InjectedDelay::ModeFromName(StringSpan name) {
  for (int32_t mode = 0; mode < 3; ++mode) {
    if (name == StringSpan(kModeNames[mode])) return mode;
  }
  return -1;
}

void InjectedDelay::SetWaitLength(int64_t microseconds) {
  HeldLock held(&lock_);
  wait_length_.store(microseconds, std::memory_order_relaxed);
  open_depth_ = 0;
  span_count_ = 0;
}

void InjectedDelay::SetMode(int32_t mode) {
  HeldLock held(&lock_);
  mode_ = mode;
}

int32_t InjectedDelay::mode() {
  HeldLock held(&lock_);
  return mode_;
}

int32_t InjectedDelay::span_count() {
  HeldLock held(&lock_);
  return span_count_;
}

// Counts only in the two modes that need it, so span_count_ stays put in kModeEvery. In
// kModeAlternate the counts 0, 1, 2 give wait, no wait, wait; an unknown mode never waits.
bool InjectedDelay::SpanWaits() {
  switch (mode_) {
    case kModeEvery:
      return true;
    case kModeFirstOnly:
      return span_count_++ == 0;
    case kModeAlternate:
      return span_count_++ % 2 == 0;
  }
  return false;
}

void InjectedDelay::Begin() {
  const int64_t length = wait_length();
  if (length == 0) return;
  // The clock is read before the lock is taken, so time spent waiting for the lock counts as part
  // of the span.
  const int64_t now = clock_.load(std::memory_order_acquire)->Now();
  HeldLock held(&lock_);
  // Inner spans only raise the depth: they use up no turn in SpanWaits and leave the release time
  // alone.
  if (open_depth_++ != 0) return;
  release_time_ = SpanWaits() ? SaturatedAdd64(now, wait_length()) : 0;
}

void InjectedDelay::BeginOverlapping(int64_t* release_time) {
  *release_time = 0;
  if (wait_length() == 0) return;
  const int64_t now = clock_.load(std::memory_order_acquire)->Now();
  HeldLock held(&lock_);
  if (SpanWaits()) *release_time = SaturatedAdd64(now, wait_length());
}

void InjectedDelay::End() {
  if (wait_length() == 0) return;
  int64_t release_time = 0;
  {
    HeldLock held(&lock_);
    // Without the test for a positive depth, an unmatched End would leave -1, and the next Begin
    // would see a nonzero depth and set no release time.
    if (open_depth_ > 0 && --open_depth_ == 0) release_time = release_time_;
  }
  if (release_time != 0) WaitUntil(release_time);
}

void InjectedDelay::EndOverlapping(int64_t release_time) {
  if (release_time != 0) WaitUntil(release_time);
}

void InjectedDelay::WaitUntil(int64_t release_time) {
  KILN_TRACE_SCOPE(kInjectedDelayCategory, name_.c_str());
  InjectedDelayClock* clock = clock_.load(std::memory_order_acquire);
  // A busy wait: the point is to keep the thread occupied as a slow step would.
  while (clock->Now() < release_time) {
  }
}

InjectedDelayRegistry::InjectedDelayRegistry() {
  for (InjectedDelay& delay : delays_) delay.clock_.store(this, std::memory_order_relaxed);
  null_delay_.clock_.store(this, std::memory_order_relaxed);
}

// The word goes from 0 to 1 by the one thread that wins the exchange, then to the registry's
// address; other threads yield while they read 1. The constructor must therefore not call
// Instance(), or it would wait for itself.
InjectedDelayRegistry* InjectedDelayRegistry::Instance() {
  uintptr_t word = g_registry_word.load(std::memory_order_acquire);
  if (word > 1) return reinterpret_cast<InjectedDelayRegistry*>(word);
  uintptr_t expected = 0;
  if (g_registry_word.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    auto* registry = new InjectedDelayRegistry();
    g_registry_word.store(reinterpret_cast<uintptr_t>(registry), std::memory_order_release);
    return registry;
  }
  while ((word = g_registry_word.load(std::memory_order_acquire)) == 1) sched_yield();
  return reinterpret_cast<InjectedDelayRegistry*>(word);
}

int64_t InjectedDelayRegistry::Now() { return MonotonicTime::Now().ToMicroseconds(); }

InjectedDelay* InjectedDelayRegistry::Lookup(const char* name) {
  int32_t used = used_slots_.load(std::memory_order_acquire);
  for (int32_t i = 0; i < used; ++i) {
    if (strcmp(delays_[i].name_.c_str(), name) == 0) return &delays_[i];
  }
  // The second scan, under the lock, finds a name that another thread added after the first scan;
  // without it one name could take two slots.
  HeldLock held(&lock_);
  used = used_slots_.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < used; ++i) {
    if (strcmp(delays_[i].name_.c_str(), name) == 0) return &delays_[i];
  }
  if (used == kMaxDelays) return &null_delay_;
  InjectedDelay* delay = &delays_[used];
  delay->name_ = name;
  delay->clock_.store(this, std::memory_order_release);
  // The slot is complete before it is counted.
  used_slots_.store(used + 1, std::memory_order_release);
  return delay;
}

void InjectedDelayRegistry::ClearAll() {
  HeldLock held(&lock_);
  const int32_t used = used_slots_.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < used; ++i) {
    InjectedDelay* delay = &delays_[i];
    {
      HeldLock delay_held(&delay->lock_);
      delay->wait_length_.store(0, std::memory_order_relaxed);
      delay->open_depth_ = 0;
      delay->span_count_ = 0;
    }
    HeldLock delay_held(&delay->lock_);
    delay->clock_.store(this, std::memory_order_release);
  }
}

void InjectedDelayRegistry::SetClockForTesting(InjectedDelay* delay, InjectedDelayClock* clock) {
  HeldLock held(&delay->lock_);
  delay->clock_.store(clock, std::memory_order_release);
}

// A filled slot is returned without a look at the name, so each cache must serve one name. Threads
// that race on an empty slot store the same pointer, as Lookup gives one name one delay.
InjectedDelay* LookupInjectedDelayCached(const char* name, std::atomic<InjectedDelay*>* cache) {
  InjectedDelay* delay = cache->load(std::memory_order_acquire);
  if (delay == nullptr) {
    delay = InjectedDelayRegistry::Instance()->Lookup(name);
    cache->store(delay, std::memory_order_release);
  }
  return delay;
}

ScopedInjectedDelay::ScopedInjectedDelay(const char* name, std::atomic<InjectedDelay*>* cache)
    : delay_(LookupInjectedDelayCached(name, cache)) {
  release_time_ = 0;
  delay_->BeginOverlapping(&release_time_);
}

ScopedInjectedDelay::~ScopedInjectedDelay() { delay_->EndOverlapping(release_time_); }

}  // namespace base
