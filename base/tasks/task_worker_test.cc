#include "base/tasks/task_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/counted_task.h"
#include "base/tasks/worker_marker_slot.h"
#include "base/threads/signal_event.h"

namespace base {
namespace {

class ShutdownObserver : public TaskWorkerObserver {
 public:
  void OnWorkQueued() override {}
  void OnShutdownWaitStarting() override { waiting.Raise(); }
  void OnPoolDestroyed() override { destroyed.Raise(); }
  SignalEvent waiting{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  SignalEvent destroyed{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
};

class TaskWorkerTest : public testing::Test {
 protected:
  void SetUp() override { internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kEnabled); }

  RefPtr<TaskWorker> MakePool(uint64_t threads) {
    return MakeRefCounted<TaskWorker>(threads, "TestPool", 1);
  }

  // Shuts the pool down, drops the test's reference and waits until the pool is destroyed, which
  // joins its threads: nothing of the test is touched by them afterwards. (The last reference may
  // be a pool thread's, which hands the destruction to another thread.)
  static void ShutDownAndDestroy(RefPtr<TaskWorker>& pool, ShutdownObserver* observer) {
    pool->Shutdown(0);
    ShutdownObserver own;
    if (observer == nullptr) {
      observer = &own;
      pool->state()->SetObserver(observer);
    }
    pool.Reset();
    observer->destroyed.WaitForever();
  }
  static void ShutDownAndDestroy(RefPtr<TaskWorker>& pool) { ShutDownAndDestroy(pool, nullptr); }
};

TEST_F(TaskWorkerTest, UsageExample) {
  RefPtr<TaskWorker> pool = MakePool(2);
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  EXPECT_TRUE(pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                                  Task([&] { done.Raise(); }), Duration()));
  done.WaitForever();
  ShutDownAndDestroy(pool);
}

// One sequence never runs two of its tasks at once and keeps their order, while tasks of other
// sequences and of none run beside it on the other threads.
TEST_F(TaskWorkerTest, SequenceRunsOneTaskAtATimeInOrder) {
  RefPtr<TaskWorker> pool = MakePool(4);
  const SequenceId sequence = pool->SequenceIdForName("ordered");
  constexpr int kTasks = 200;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<int> order;
  std::atomic<int> unsequenced{0};
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  for (int i = 0; i < kTasks; ++i) {
    pool->state()->Post(sequence, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&, i] {
                          if (inside.fetch_add(1) != 0) overlapped = true;
                          order.push_back(i);
                          inside.fetch_sub(1);
                          if (i == kTasks - 1) done.Raise();
                        }),
                        Duration());
    pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                        Task([&] { unsequenced.fetch_add(1); }), Duration());
  }
  done.WaitForever();
  ShutDownAndDestroy(pool);  // after the unsequenced must-run tasks ran
  EXPECT_FALSE(overlapped.load());
  ASSERT_EQ(order.size(), static_cast<size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(unsequenced.load(), kTasks);
}

// While a sequence is busy, its next task waits even though it is due, and a later task of no
// sequence is taken first.
TEST_F(TaskWorkerTest, BusySequenceIsSkipped) {
  RefPtr<TaskWorker> pool = MakePool(2);
  const SequenceId sequence = AllocateSequenceId();
  SignalEvent first_running(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent other_ran(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  std::atomic<bool> second_ran_early{false};
  std::atomic<bool> first_done{false};
  pool->state()->Post(sequence, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&] {
                        EXPECT_TRUE(pool->state()->IsRunningSequence(sequence));
                        first_running.Raise();
                        release.WaitForever();
                        first_done = true;
                      }),
                      Duration());
  first_running.WaitForever();
  pool->state()->Post(sequence, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                      Task([&] { second_ran_early = !first_done.load(); }), Duration());
  pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&] {
                        EXPECT_TRUE(pool->state()->IsWorkerThread());
                        EXPECT_FALSE(pool->state()->IsRunningSequence(sequence));
                        other_ran.Raise();
                      }),
                      Duration());
  other_ran.WaitForever();  // ran on the second thread while the sequence was busy
  release.Raise();
  EXPECT_FALSE(pool->state()->IsWorkerThread());
  ShutDownAndDestroy(pool);
  EXPECT_FALSE(second_ran_early.load());
}

TEST_F(TaskWorkerTest, EqualDueTimesRunInPostingOrderAndDelaysWait) {
  RefPtr<TaskWorker> pool = MakePool(1);
  std::vector<int> order;
  SignalEvent gate_running(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent gate(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  // The one thread is held while the rest is queued, so all of it is pending at once.
  pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&] {
                        gate_running.Raise();
                        gate.WaitForever();
                      }),
                      Duration());
  gate_running.WaitForever();
  pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&] {
                        order.push_back(99);
                        done.Raise();
                      }),
                      Duration::FromMilliseconds(50));
  for (int i = 0; i < 5; ++i) {
    pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                        Task([&order, i] { order.push_back(i); }), Duration());
  }
  gate.Raise();
  done.WaitForever();
  ShutDownAndDestroy(pool);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
}

// The shutdown-behaviour table: what is pending, running and posted when shutdown comes.
TEST_F(TaskWorkerTest, ShutdownBehaviourTable) {
  RefPtr<TaskWorker> pool = MakePool(1);
  ShutdownObserver observer;
  pool->state()->SetObserver(&observer);
  SignalEvent running(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  std::mutex mutex;
  std::vector<std::string> ran;
  auto record = [&](std::string what) {
    std::lock_guard<std::mutex> lock(mutex);
    ran.push_back(std::move(what));
  };
  std::atomic<int> destroyed{0};
  TaskWorkerState* state = pool->state();
  state->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&] {
                running.Raise();
                release.WaitForever();
                record("running 2");
              }),
              Duration());
  running.WaitForever();
  state->Post(0, WorkerStopPolicy::kContinueOnShutdown, KILN_FROM_HERE,
              Task([&] { record("pending 0"); }, &destroyed), Duration());
  state->Post(0, WorkerStopPolicy::kSkipOnShutdown, KILN_FROM_HERE,
              Task([&] { record("pending 1"); }, &destroyed), Duration());
  state->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
              Task([&] { record("pending 2"); }, &destroyed), Duration());

  std::thread shutdown([&] { pool->Shutdown(/*must_run_allowance=*/1); });
  observer.waiting.WaitForever();  // shutdown was called and waits
  std::atomic<int> refused_destroyed{0};
  EXPECT_FALSE(state->Post(0, WorkerStopPolicy::kContinueOnShutdown, KILN_FROM_HERE,
                           Task([&] { record("late 0"); }, &refused_destroyed), Duration()));
  EXPECT_FALSE(state->Post(0, WorkerStopPolicy::kSkipOnShutdown, KILN_FROM_HERE,
                           Task([&] { record("late 1"); }, &refused_destroyed), Duration()));
  EXPECT_EQ(refused_destroyed.load(), 2);  // released before the post returned
  EXPECT_TRUE(state->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                          Task([&] { record("late 2"); }), Duration()));
  EXPECT_FALSE(state->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                           Task([&] { record("late 2 past the allowance"); }), Duration()));
  release.Raise();
  shutdown.join();  // returned only after every must-run task ran
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"running 2", "pending 2", "late 2"}));
  }
  EXPECT_EQ(destroyed.load(), 3);  // the dropped 0 and 1 without running, the 2 after it ran
  pool->Shutdown(0);               // a second shutdown changes nothing and does not wait
  ShutDownAndDestroy(pool, &observer);
}

TEST_F(TaskWorkerTest, ShutdownDoesNotAwaitARunningContinueTask) {
  RefPtr<TaskWorker> pool = MakePool(1);
  SignalEvent running(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  pool->state()->Post(0, WorkerStopPolicy::kContinueOnShutdown, KILN_FROM_HERE, Task([&] {
                        running.Raise();
                        release.WaitForever();
                      }),
                      Duration());
  running.WaitForever();
  pool->Shutdown(0);  // returns while the task still runs
  release.Raise();
  ShutDownAndDestroy(pool);
}

// A worker running a task that shutdown does not wait for may not post even a must-run task.
TEST_F(TaskWorkerTest, WorkerRunningAnUnawaitedTaskCannotPostAfterShutdown) {
  RefPtr<TaskWorker> pool = MakePool(1);
  ShutdownObserver observer;
  pool->state()->SetObserver(&observer);
  SignalEvent running(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent shutdown_called(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  std::atomic<int> post_result{-1};
  pool->state()->Post(0, WorkerStopPolicy::kSkipOnShutdown, KILN_FROM_HERE, Task([&] {
                        running.Raise();
                        shutdown_called.WaitForever();
                        post_result = pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown,
                                                          KILN_FROM_HERE, Task([] {}), Duration());
                      }),
                      Duration());
  running.WaitForever();
  std::thread shutdown([&] { pool->Shutdown(10); });
  observer.waiting.WaitForever();
  shutdown_called.Raise();
  shutdown.join();
  EXPECT_EQ(post_result.load(), 0);
  ShutDownAndDestroy(pool, &observer);
}

// Note: a pool that may start no thread must not wait at shutdown for a must-run task that no
// thread will ever run.
TEST_F(TaskWorkerTest, PoolWithoutThreadsStartsNoneAndShutsDown) {
  RefPtr<TaskWorker> pool = MakePool(0);
  std::atomic<int> destroyed{0};
  std::atomic<bool> ran{false};
  EXPECT_TRUE(pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                                  Task([&] { ran = true; }, &destroyed), Duration()));
  EXPECT_FALSE(pool->state()->IsWorkerThread());
  pool->Shutdown(0);
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(destroyed.load(), 0);  // still pending
  pool.Reset();
  EXPECT_EQ(destroyed.load(), 1);  // destroyed with the pool, never run
}

TEST_F(TaskWorkerTest, CleanupPassRunsDueTasksAndDropsDelayedOnes) {
  RefPtr<TaskWorker> pool = MakePool(2);
  SignalEvent started(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                      Task([&] { started.Raise(); }), Duration());
  started.WaitForever();  // the pool has a thread
  std::atomic<int> delayed_destroyed{0};
  std::atomic<bool> delayed_ran{false};
  pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                      Task([&] { delayed_ran = true; }, &delayed_destroyed),
                      Duration::FromSeconds(60));
  pool->state()->RunCleanupPass();
  EXPECT_EQ(delayed_destroyed.load(), 1);
  EXPECT_FALSE(delayed_ran.load());
  pool->Shutdown(0);  // the dropped must-run task no longer counts as pending
  ShutDownAndDestroy(pool);
}

TEST_F(TaskWorkerTest, SequenceIds) {
  RefPtr<TaskWorker> pool = MakePool(1);
  RefPtr<TaskWorker> other = MakePool(1);
  const SequenceId named = pool->SequenceIdForName("files");
  EXPECT_EQ(pool->SequenceIdForName("files"), named);
  EXPECT_NE(other->SequenceIdForName("files"), named);
  const SequenceId a = AllocateSequenceId();
  EXPECT_GT(a, 0);
  EXPECT_NE(a, named);
  EXPECT_EQ(AllocateSequenceId(), a + 1);
  ShutDownAndDestroy(pool);
  ShutDownAndDestroy(other);
}

TEST_F(TaskWorkerTest, ThreadsAreNamedAndFoundThroughTheSlot) {
  RefPtr<TaskWorker> pool = MakePool(1);
  EXPECT_EQ(GetCurrentTaskWorkerThread(), nullptr);
  EXPECT_EQ(GetWorkerMarkerSlot()->Get(), nullptr);
  std::string name;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  pool->state()->Post(7, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, Task([&] {
                        TaskWorkerThread* thread = GetCurrentTaskWorkerThread();
                        ASSERT_NE(thread, nullptr);
                        name = thread->name();
                        EXPECT_EQ(thread->current_sequence_id(), 7);
                        EXPECT_TRUE(thread->running());
                        // Pool threads carry the worker marker.
                        EXPECT_NE(GetWorkerMarkerSlot()->Get(), nullptr);
                        done.Raise();
                      }),
                      Duration());
  done.WaitForever();
  ShutDownAndDestroy(pool);
  EXPECT_EQ(name, "TestPool1");
}

// What the post hook was given, for the test below.
struct HookedPost {
  int calls = 0;
  int line = 0;
  Duration delay;
  WorkerStopPolicy behaviour = WorkerStopPolicy::kContinueOnShutdown;
  BoundCallback task;
};
HookedPost g_hooked_post;

void RecordHookedPost(const CodeLocation& location, BoundCallback task, Duration delay,
                      WorkerStopPolicy behaviour) {
  ++g_hooked_post.calls;
  g_hooked_post.line = location.line();
  g_hooked_post.delay = delay;
  g_hooked_post.behaviour = behaviour;
  g_hooked_post.task = std::move(task);
}

// While pools are not enabled an installed hook takes every post, which then counts as done; an
// enabled pool never consults it, and without a hook nothing is taken.
TEST_F(TaskWorkerTest, WhilePoolsAreDisabledPostsGoToTheInstalledHook) {
  g_hooked_post = HookedPost();
  internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kDisabled);
  RefPtr<TaskWorker> pool = MakePool(1);
  std::atomic<int> ran{0};
  BoundCallback kept = Task([&] { ran++; });
  EXPECT_FALSE(
      CallInstalledHook(KILN_FROM_HERE, &kept, Duration(), WorkerStopPolicy::kBlockShutdown));
  EXPECT_FALSE(kept.is_empty());

  InstallPostHook(&RecordHookedPost);
  const CodeLocation here = KILN_FROM_HERE;
  EXPECT_TRUE(pool->state()->Post(7, WorkerStopPolicy::kSkipOnShutdown, here, std::move(kept),
                                  Duration::FromMilliseconds(5)));
  EXPECT_EQ(g_hooked_post.calls, 1);
  EXPECT_EQ(g_hooked_post.line, here.line());
  EXPECT_EQ(g_hooked_post.delay.ToMicroseconds(), 5000);
  EXPECT_EQ(g_hooked_post.behaviour, WorkerStopPolicy::kSkipOnShutdown);
  g_hooked_post.task.RunOnce();
  EXPECT_EQ(ran.load(), 1);

  internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kEnabled);
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  EXPECT_TRUE(pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                                  Task([&] { done.Raise(); }), Duration()));
  done.WaitForever();
  EXPECT_EQ(g_hooked_post.calls, 1);
  InstallPostHook(nullptr);
  ShutDownAndDestroy(pool);
}

TEST_F(TaskWorkerTest, DeathOnEmptyTask) {
  RefPtr<TaskWorker> pool = MakePool(1);
  EXPECT_DEATH(pool->state()->Post(0, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE,
                                   BoundCallback(), Duration()),
               "empty task");
  ShutDownAndDestroy(pool);
}

}  // namespace
}  // namespace base
