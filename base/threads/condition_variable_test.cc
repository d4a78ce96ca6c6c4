#include "base/threads/condition_variable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/api/binding/held_lock.h"

namespace base {
namespace {

TEST(ConditionVariableTest, HandsValuesBackAndForthUnderTheLock) {
  app::LockWord lock;
  ConditionVariable changed(&lock);
  int turn = 0;  // even: the main thread's turn, odd: the helper's
  constexpr int kRounds = 1000;

  std::thread helper([&] {
    app::HeldLock held(&lock);
    for (int round = 0; round < kRounds; ++round) {
      while (turn % 2 == 0) changed.Wait();
      ++turn;
      changed.Signal();
    }
  });
  {
    app::HeldLock held(&lock);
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
  app::LockWord lock;
  ConditionVariable changed(&lock);
  bool open = false;
  int waiting = 0;
  int through = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      app::HeldLock held(&lock);
      ++waiting;
      changed.Broadcast();  // tells the main thread one more is waiting
      while (!open) changed.Wait();
      ++through;
    });
  }
  {
    app::HeldLock held(&lock);
    while (waiting < 4) changed.Wait();
    open = true;
    changed.Broadcast();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(through, 4);
}

TEST(ConditionVariableTest, TimedWaitGivesFalseWhenTheTimeRunsOut) {
  app::LockWord lock;
  ConditionVariable never(&lock);
  app::HeldLock held(&lock);
  EXPECT_FALSE(never.TimedWait(5));
  // The lock is held again after the wait: another acquisition would fail.
  EXPECT_FALSE(lock.TryAcquire());
}

}  // namespace
}  // namespace base
