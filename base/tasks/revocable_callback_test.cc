/*
 * Posts wrappers to a manually driven runner and counts their effects, to show that cancelling,
 * resetting or destroying the owner silences copies that are already queued.
 */
#include "base/tasks/revocable_callback.h"

#include <gtest/gtest.h>

#include "base/tasks/test/manual_clock_task_runner.h"

namespace base {
namespace {

TEST(RevocableCallbackTest, PostedCopiesRunUntilCancelled) {
  auto runner = MakeRefCounted<ManualClockTaskRunner>();
  int runs = 0;
  RevocableCallback pending;
  EXPECT_TRUE(pending.IsCancelled());
  pending.Reset(BindRepeating([](int* n) { ++*n; }, &runs));
  // Both copies are made from the same wrapper and each one runs, since running does not use up
  // the held callback.
  runner->PostTask(KILN_FROM_HERE, pending.callback());
  runner->PostTask(KILN_FROM_HERE, pending.callback());
  runner->RunUntilIdle();
  EXPECT_EQ(runs, 2);

  runner->PostTask(KILN_FROM_HERE, pending.callback());
  pending.Cancel();
  runner->RunUntilIdle();
  EXPECT_EQ(runs, 2);

  // A reset revokes the wrappers posted before it.
  pending.Reset(BindRepeating([](int* n) { *n += 10; }, &runs));
  Callback<void()> old = pending.callback();
  pending.Reset(BindRepeating([](int* n) { *n += 100; }, &runs));
  // The increments tell the callbacks apart: only the new one runs, so 2 + 100 gives 102, where a
  // live old wrapper would give 112.
  runner->PostTask(KILN_FROM_HERE, std::move(old));
  runner->PostTask(KILN_FROM_HERE, pending.callback());
  runner->RunUntilIdle();
  EXPECT_EQ(runs, 102);

  // A wrapper that outlives its owner does nothing.
  {
    RevocableCallback gone;
    gone.Reset(BindRepeating([](int* n) { ++*n; }, &runs));
    runner->PostTask(KILN_FROM_HERE, gone.callback());
  }
  runner->RunUntilIdle();
  EXPECT_EQ(runs, 102);
}

}  // namespace
}  // namespace base
