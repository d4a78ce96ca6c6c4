/*
 * Waits for a held lock in rounds of spinning and yielding until this thread's own exchange finds
 * 0.
 */
#include "runtime_base/heap/spin_lock.h"

#include <sched.h>

namespace runtime_base {

namespace {

constexpr int kSpinIterations = 1000;

constinit std::atomic<uint64_t> g_yield_count{0};

inline void Pause() { __builtin_ia32_pause(); }

}  // namespace

uint64_t SpinLock::YieldCountForTesting() { return g_yield_count.load(std::memory_order_relaxed); }

void SpinLock::AcquireContended() {
  for (;;) {
    for (int i = 0; i < kSpinIterations; ++i) {
      Pause();
      // The plain load spares the cache line a write while the lock is held; only the exchange
      // takes it.
      if (word_.load(std::memory_order_relaxed) == 0 &&
          word_.exchange(1, std::memory_order_acquire) == 0) {
        return;
      }
    }
    // Relaxed suffices, as the count orders no other memory.
    g_yield_count.fetch_add(1, std::memory_order_relaxed);
    sched_yield();
    if (word_.load(std::memory_order_relaxed) == 0 &&
        word_.exchange(1, std::memory_order_acquire) == 0) {
      return;
    }
  }
}

}  // namespace runtime_base
