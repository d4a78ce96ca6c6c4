#include "base/sync/held_lock.h"

#include <atomic>
#include <semaphore>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/sync/lock_activity_hooks.h"

namespace base {
namespace {

// Installs `hooks` for a test's duration and puts back what was installed before (an activity
// recorder made by an earlier test in the process leaves its hooks installed).
class ScopedLockHooks {
 public:
  explicit ScopedLockHooks(const LockActivityHooks* hooks) : saved_(GetLockActivityHooks()) {
    InstallLockActivityHooks(hooks);
  }
  ~ScopedLockHooks() { InstallLockActivityHooks(saved_); }

 private:
  const LockActivityHooks* saved_;
};

TEST(HeldLockTest, LocksExcludeEachOtherWithoutARecorder) {
  ScopedLockHooks no_hooks(nullptr);
  constexpr int kThreads = 6;
  constexpr int kRounds = 20000;
  LockWord lock;
  int64_t total = 0;  // guarded by lock
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        if ((round + i) % 2 == 0) {
          HeldLock held(&lock);
          ++total;
        } else {
          AcquireLockWord(&lock);
          ++total;
          lock.Release();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total, int64_t{kThreads} * kRounds);
  EXPECT_TRUE(lock.TryAcquire());
  EXPECT_FALSE(lock.TryAcquire());
  lock.Release();
}

TEST(HeldLockTest, EarlyReleaseFreesTheLock) {
  LockWord lock;
  HeldLock held(&lock);
  EXPECT_FALSE(lock.TryAcquire());
  held.Release();
  EXPECT_TRUE(lock.TryAcquire());
  lock.Release();
}

// Hooks that watch one lock: they record what a recorder would see and let the test wait until
// the watched acquisition has begun.
struct WatchedLock {
  static inline LockWord* lock = nullptr;
  static inline std::atomic<int> begins{0};
  static inline std::atomic<int> ends{0};
  static inline std::atomic<const void*> origin{nullptr};
  static inline std::atomic<bool> held_at_end{false};
  static inline std::binary_semaphore begun{0};

  static void Begin(LockActivityRecord* record, const void* program_counter, const void* target) {
    if (target != lock) return;
    record->tracker = &begins;  // marks the record as one of ours for End
    record->depth_index = static_cast<uint32_t>(begins.fetch_add(1));
    origin = program_counter;
    begun.release();
  }
  static void End(LockActivityRecord* record) {
    if (record->tracker != &begins) return;
    held_at_end = !lock->TryAcquire();
    ends.fetch_add(1);
  }
};

TEST(HeldLockTest, WaitIsReportedFromBeginUntilTheLockIsHeld) {
  static const LockActivityHooks kHooks = {&WatchedLock::Begin, &WatchedLock::End};
  LockWord lock;
  WatchedLock::lock = &lock;
  WatchedLock::begins = 0;
  WatchedLock::ends = 0;
  WatchedLock::held_at_end = false;
  ScopedLockHooks watching(&kHooks);

  AcquireLockWord(&lock);
  WatchedLock::begun.acquire();  // the main thread's own acquisition
  EXPECT_EQ(WatchedLock::ends, 1);
  const void* main_origin = WatchedLock::origin;
  EXPECT_NE(main_origin, nullptr);

  std::thread waiter([&] { HeldLock held(&lock); });
  WatchedLock::begun.acquire();  // the waiter has begun its acquisition and is blocked
  EXPECT_EQ(WatchedLock::begins, 2);
  EXPECT_EQ(WatchedLock::ends, 1);
  EXPECT_NE(WatchedLock::origin.load(), main_origin);
  lock.Release();
  waiter.join();
  EXPECT_EQ(WatchedLock::ends, 2);
  EXPECT_TRUE(WatchedLock::held_at_end);

  WatchedLock::lock = nullptr;
}

}  // namespace
}  // namespace base
