/*
 * Drives the condition variable with real threads that share plain ints and bools, touched by
 * several threads only under the lock. Waits for a condition sit in a loop that tests it again, so
 * spurious wake-ups do no harm.
 */
#include "base/threads/condition_variable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/sync/held_lock.h"

namespace base {
namespace {

// The main thread makes the turn odd and waits for even, the helper the reverse. One increment per
// side and round gives 2 * 1000 = 2000.
TEST(ConditionVariableTest, HandsValuesBackAndForthUnderTheLock) {
  LockWord lock;
  ConditionVariable changed(&lock);
  int turn = 0;  // even: the main thread's turn, odd: the helper's
  constexpr int kRounds = 1000;

  std::thread helper([&] {
    HeldLock held(&lock);
    for (int round = 0; round < kRounds; ++round) {
      while (turn % 2 == 0) changed.Wait();
      ++turn;
      changed.Signal();
    }
  });
  {
    HeldLock held(&lock);
    for (int round = 0; round < kRounds; ++round) {
      ++turn;
      changed.Signal();
      while (turn % 2 == 1) changed.Wait();
    }
  }
  helper.join();
  EXPECT_EQ(turn, 2 * kRounds);
}

TEST(ConditionVariableTest, BroadcastWakesEveryWaiter) {
  LockWord lock;
  ConditionVariable changed(&lock);
  bool open = false;
  int waiting = 0;
  int through = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      HeldLock held(&lock);
      ++waiting;
      // Waiting helpers sleep on the same variable, so a single Signal could wake one of them
      // instead of the main thread.
      changed.Broadcast();  // tells the main thread one more is waiting
      while (!open) changed.Wait();
      ++through;
    });
  }
  {
    // The inner scope gives the lock up before the joins; the helpers need it to return from Wait.
    HeldLock held(&lock);
    while (waiting < 4) changed.Wait();
    open = true;
    changed.Broadcast();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(through, 4);
}

TEST(ConditionVariableTest, TimedWaitGivesFalseWhenTheTimeRunsOut) {
  LockWord lock;
  ConditionVariable never(&lock);
  HeldLock held(&lock);
  EXPECT_FALSE(never.TimedWait(5));
  // The lock is held again after the wait: another acquisition would fail.
  EXPECT_FALSE(lock.TryAcquire());
}

}  // namespace
}  // namespace base
