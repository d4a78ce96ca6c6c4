#include "base/tasks/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/hidden_message_window.h"
#include "base/tasks/pool_posting.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/counted_task.h"
#include "base/threads/signal_event.h"
#include "win/desktop/message_queue.h"
#include "win/kernel/threads.h"

namespace base {
namespace {

void WaitUntil(const std::function<bool()>& condition) {
  while (!condition()) OsThread::Yield();
}

ThreadPoolInputs SmallInputs(int32_t threads) {
  return {WorkerGroupParams(0, threads, Duration::FromSeconds(30), 0),
          WorkerGroupParams(0, threads, Duration::FromSeconds(30), 0),
          WorkerGroupParams(0, threads, Duration::FromSeconds(30), 0),
          WorkerGroupParams(0, threads, Duration::FromSeconds(30), 0)};
}

TEST(ThreadPoolTraitsTest, GroupIndexAndDefaults) {
  struct Case {
    TaskTraits traits;
    int32_t group;
  };
  const Case cases[] = {
      {TaskTraits(false, false, kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown), 0},
      {TaskTraits(false, true, kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown), 1},
      {TaskTraits(true, false, kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown), 1},
      {TaskTraits(false, false, kUserVisiblePriority, ShutdownBehavior::kSkipOnShutdown), 2},
      {TaskTraits(false, false, kUserBlockingPriority, ShutdownBehavior::kSkipOnShutdown), 2},
      {TaskTraits(true, true, kUserBlockingPriority, ShutdownBehavior::kSkipOnShutdown), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(GetGroupIndexForTraits(c.traits), c.group);
  }
  const TaskTraits defaults;
  EXPECT_EQ(defaults.priority, kUserVisiblePriority);
  EXPECT_EQ(defaults.shutdown_behavior, ShutdownBehavior::kSkipOnShutdown);
  EXPECT_FALSE(defaults.may_block || defaults.with_sync_primitives);
  TaskTraits chained = TaskTraits().MayBlock().WithPriority(kBackgroundPriority);
  EXPECT_TRUE(chained.may_block);
  EXPECT_EQ(chained.priority, kBackgroundPriority);

  struct Sizes {
    int32_t processors;
    int32_t threads[4];
  };
  for (const Sizes& sizes : {Sizes{1, {1, 2, 1, 2}}, Sizes{8, {1, 2, 8, 8}}}) {
    SCOPED_TRACE(sizes.processors);
    const ThreadPoolInputs inputs = DefaultThreadPoolInputs(sizes.processors);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(inputs[i].max_threads, sizes.threads[i]);
      EXPECT_EQ(inputs[i].reclaim_time, Duration::FromSeconds(30));
    }
  }
}

class ThreadPoolTest : public testing::Test {
 protected:
  void SetUp() override { pool_ = ThreadPool::Create("Test", SmallInputs(2)); }
  void TearDown() override {
    pool_->JoinAll();
    pool_.reset();
  }

  std::unique_ptr<ThreadPool> pool_;
};

TEST_F(ThreadPoolTest, SequencedTasksRunOneAtATimeInPostingOrder) {
  const TaskTraits traits(false, false, kUserVisiblePriority, ShutdownBehavior::kBlockShutdown);
  RefPtr<TaskRunner> runner = pool_->CreateSequencedRunner(traits);
  RefPtr<TaskRunner> other = pool_->CreateSequencedRunner(traits);
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<int> order;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  constexpr int kTasks = 200;
  for (int i = 0; i < kTasks; ++i) {
    runner->PostTask(KILN_FROM_HERE, Task([&, i] {
                       if (inside.fetch_add(1) != 0) overlapped = true;
                       EXPECT_TRUE(runner->IsCurrentSequence());
                       EXPECT_FALSE(other->IsCurrentSequence());
                       EXPECT_EQ(GetCurrentOrderedRunner(), runner);
                       order.push_back(i);
                       inside.fetch_sub(1);
                       if (i == kTasks - 1) done.Raise();
                     }));
  }
  EXPECT_FALSE(runner->IsCurrentSequence());
  done.WaitForever();
  EXPECT_FALSE(overlapped.load());
  ASSERT_EQ(order.size(), static_cast<size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[i], i);
}

// A parallel runner is current on every worker of its group, even in another runner's task.
TEST_F(ThreadPoolTest, ParallelRunnerIsCurrentOnItsGroupsWorkers) {
  const TaskTraits foreground(false, false, kUserVisiblePriority,
                              ShutdownBehavior::kSkipOnShutdown);
  const TaskTraits background(false, false, kBackgroundPriority, ShutdownBehavior::kSkipOnShutdown);
  RefPtr<TaskRunner> parallel = pool_->CreateParallelRunner(foreground);
  RefPtr<TaskRunner> sequenced = pool_->CreateSequencedRunner(foreground);
  RefPtr<TaskRunner> elsewhere = pool_->CreateSequencedRunner(background);
  bool in_sequenced = false;
  bool in_background = true;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  sequenced->PostTask(KILN_FROM_HERE, Task([&] {
                        in_sequenced = parallel->IsCurrentSequence();
                        elsewhere->PostTask(KILN_FROM_HERE, Task([&] {
                                              in_background = parallel->IsCurrentSequence();
                                              done.Raise();
                                            }));
                      }));
  done.WaitForever();
  EXPECT_TRUE(in_sequenced);
  EXPECT_FALSE(in_background);
  EXPECT_FALSE(parallel->IsCurrentSequence());
  EXPECT_FALSE(parallel->PostOuterRunTask(KILN_FROM_HERE, Task([] {})));
}

TEST_F(ThreadPoolTest, ShutdownBehaviourTable) {
  // The only worker of group 2 is held, so the tasks below queue behind it.
  std::unique_ptr<ThreadPool> pool = ThreadPool::Create("Table", SmallInputs(1));
  auto traits = [](ShutdownBehavior behavior) {
    return TaskTraits(false, false, kUserVisiblePriority, behavior);
  };
  SignalEvent entered(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  pool->PostDelayedTaskWithTraits(KILN_FROM_HERE, traits(ShutdownBehavior::kContinueOnShutdown),
                                  Task([&] {
                                    entered.Raise();
                                    release.WaitForever();
                                  }),
                                  Duration());
  entered.WaitForever();
  std::mutex mutex;
  std::set<std::string> ran;
  std::atomic<int> destroyed{0};
  auto post = [&](const char* name, ShutdownBehavior behavior, Duration delay) {
    pool->PostDelayedTaskWithTraits(
        KILN_FROM_HERE, traits(behavior),
        BindOnce(
            [](std::mutex* mutex, std::set<std::string>* ran, std::string name, DestroyCounter) {
              std::lock_guard<std::mutex> lock(*mutex);
              ran->insert(name);
            },
            &mutex, &ran, std::string(name), DestroyCounter(&destroyed)),
        delay);
  };
  post("continue", ShutdownBehavior::kContinueOnShutdown, Duration());
  post("skip", ShutdownBehavior::kSkipOnShutdown, Duration());
  post("block", ShutdownBehavior::kBlockShutdown, Duration());
  // Delayed: skip-on-shutdown, so it holds nothing up.
  post("delayed block", ShutdownBehavior::kBlockShutdown, Duration::FromSeconds(3600));

  std::thread shutdown([&] { pool->Shutdown(); });
  WaitUntil([&] { return pool->tracker()->HasShutdownStarted(); });
  post("block during shutdown", ShutdownBehavior::kBlockShutdown, Duration());
  post("skip during shutdown", ShutdownBehavior::kSkipOnShutdown, Duration());  // refused
  release.Raise();
  shutdown.join();
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(ran, (std::set<std::string>{"block", "block during shutdown"}));
  }
  pool->Flush();  // shutdown is complete: returns at once
  pool->JoinAll();
  pool.reset();
  EXPECT_EQ(destroyed.load(), 6);  // every task was released, run or not
}

TEST_F(ThreadPoolTest, FlushWaitsForUndelayedTasksOnly) {
  pool_->PostDelayedTaskWithTraits(KILN_FROM_HERE, TaskTraits(), Task([] {}),
                                   Duration::FromSeconds(3600));
  pool_->Flush();  // only a delayed task is pending
  std::atomic<int> ran{0};
  for (int i = 0; i < 20; ++i) {
    pool_->PostDelayedTaskWithTraits(KILN_FROM_HERE, TaskTraits(), Task([&] { ran++; }),
                                     Duration());
  }
  pool_->Flush();
  EXPECT_EQ(ran.load(), 20);
  EXPECT_EQ(pool_->GetHistograms().size(), 8u);
  EXPECT_EQ(pool_->GetMaxConcurrentTasks(TaskTraits()), 2);
}

TEST_F(ThreadPoolTest, DelayedTaskWaitsForItsDelay) {
  const MonotonicTime posted = MonotonicTime::Now();
  MonotonicTime ran_at;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  pool_->PostDelayedTaskWithTraits(KILN_FROM_HERE, TaskTraits(), Task([&] {
                                     ran_at = MonotonicTime::Now();
                                     done.Raise();
                                   }),
                                   Duration::FromMilliseconds(20));
  done.WaitForever();
  EXPECT_GE(ran_at - posted, Duration::FromMilliseconds(20));
}

TEST_F(ThreadPoolTest, DedicatedRunnersEachHaveTheirOwnThread) {
  const TaskTraits traits;
  RefPtr<TaskRunner> first = pool_->CreateDedicatedRunner(traits, 0);
  RefPtr<TaskRunner> second = pool_->CreateDedicatedRunner(traits, 0);
  EXPECT_FALSE(first->IsCurrentSequence());
  std::mutex mutex;
  std::set<uint32_t> first_threads;
  std::set<uint32_t> second_threads;
  std::atomic<int> left{20};
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  for (int i = 0; i < 10; ++i) {
    for (auto pair :
         {std::pair{first.get(), &first_threads}, std::pair{second.get(), &second_threads}}) {
      // Named copies: clang 14 cannot capture structured bindings.
      auto* const runner = pair.first;
      auto* const threads = pair.second;
      runner->PostTask(KILN_FROM_HERE, Task([&, runner, threads] {
                         EXPECT_TRUE(runner->IsCurrentSequence());
                         EXPECT_EQ(GetCurrentTaskRunner().get(), runner);
                         {
                           std::lock_guard<std::mutex> lock(mutex);
                           threads->insert(OsThread::CurrentId());
                         }
                         if (--left == 0) done.Raise();
                       }));
    }
  }
  done.WaitForever();
  ASSERT_EQ(first_threads.size(), 1u);
  ASSERT_EQ(second_threads.size(), 1u);
  EXPECT_NE(*first_threads.begin(), *second_threads.begin());
  EXPECT_FALSE(first->IsCurrentSequence());
}

// On a COM runner, a window message posted by a task is dispatched before the runner's next task.
TEST_F(ThreadPoolTest, ComRunnerAlternatesTasksAndWindowMessages) {
  RefPtr<TaskRunner> runner = pool_->CreateComDedicatedRunner(TaskTraits(), 0);
  constexpr win::UINT kPing = win::kWmUser + 7;
  std::vector<std::string> order;
  std::unique_ptr<HiddenMessageWindow> window;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  runner->PostTask(KILN_FROM_HERE, Task([&] {
                     window = std::make_unique<HiddenMessageWindow>();
                     ASSERT_TRUE(window->Create(BindRepeating(
                         [](std::vector<std::string>* order, win::UINT message, win::WPARAM,
                            win::LPARAM, win::LRESULT*) {
                           if (message != kPing) return false;
                           order->push_back("message");
                           return true;
                         },
                         &order)));
                     win::PostMessageW(window->hwnd(), kPing, 0, 0);
                     order.push_back("first");
                     runner->PostTask(KILN_FROM_HERE, Task([&] {
                                        order.push_back("second");
                                        window.reset();
                                        done.Raise();
                                      }));
                   }));
  done.WaitForever();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "message", "second"}));
}

TEST_F(ThreadPoolTest, DefaultTraitsInheritTheRunningTasksPriority) {
  int32_t inside = -1;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  pool_->PostDelayedTaskWithTraits(KILN_FROM_HERE, TaskTraits().WithPriority(kUserBlockingPriority),
                                   Task([&] {
                                     inside = TaskTraits().priority;
                                     done.Raise();
                                   }),
                                   Duration());
  done.WaitForever();
  EXPECT_EQ(inside, kUserBlockingPriority);
  EXPECT_EQ(TaskTraits().priority, kUserVisiblePriority);
}

TEST(ThreadPoolPostingTest, ReplyRunsOnThePostingThread) {
  SetThreadPoolInstance("Posting", SmallInputs(1));
  TaskLoop loop(TaskLoop::kTypeDefault);
  uint32_t work_thread = 0;
  bool replied = false;
  LoopRun run;
  ASSERT_TRUE(PostPoolTaskWithTraitsAndReply(KILN_FROM_HERE, TaskTraits().MayBlock(),
                                             Task([&] { work_thread = OsThread::CurrentId(); }),
                                             Task([&] {
                                               replied = true;
                                               run.Quit();
                                             })));
  run.Run();
  EXPECT_TRUE(replied);
  EXPECT_NE(work_thread, 0u);
  EXPECT_NE(work_thread, OsThread::CurrentId());

  RefPtr<TaskRunner> sequenced = CreatePoolSequencedTaskRunner(TaskTraits());
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  sequenced->PostTask(KILN_FROM_HERE, Task([&] { done.Raise(); }));
  done.WaitForever();
  sequenced.Reset();
  SetProcessWorkScheduler(nullptr);  // joins and destroys the pool
}

TEST(WorkerGroupTest, StandbyAndWakeUpsBeforeStart) {
  PoolTaskTracker tracker;
  LoopThread service("Service");
  ASSERT_TRUE(service.Launch());
  DelayedTaskForwarder forwarder(service.Runner());
  WorkerGroup::ReEnqueueCallback re_enqueue;
  {
    WorkerGroup group("Standby", kThreadPriorityNormal, re_enqueue, &tracker, &forwarder);
    group.Start(WorkerGroupParams(1, 3, Duration::FromSeconds(30), 0));
    EXPECT_TRUE(group.worker(0)->HasThread());
    EXPECT_FALSE(group.worker(1)->HasThread());
    EXPECT_FALSE(group.worker(2)->HasThread());
    group.JoinAll();
  }
  {
    WorkerGroup group("Early", kThreadPriorityNormal, re_enqueue, &tracker, &forwarder);
    SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
    std::atomic<int> left{2};
    for (int i = 0; i < 2; ++i) {
      group.PostTaskWithSequence(PoolTask::Create(KILN_FROM_HERE, Task([&] {
                                                    if (--left == 0) done.Raise();
                                                  }),
                                                  TaskTraits(), Duration()),
                                 MakeRefCounted<TaskSequence>());
    }
    group.Start(WorkerGroupParams(0, 3, Duration::FromSeconds(30), 0));
    EXPECT_TRUE(group.worker(0)->HasThread());
    EXPECT_TRUE(group.worker(1)->HasThread());
    EXPECT_FALSE(group.worker(2)->HasThread());
    done.WaitForever();
    group.JoinAll();
  }
  service.Shutdown();
}

// Idle workers let their threads go after the reclaim time, except the one on top of the idle
// stack; a woken detached worker gets a new thread.
TEST(WorkerGroupTest, IdleWorkersDetachAfterTheReclaimTime) {
  PoolTaskTracker tracker;
  LoopThread service("Service");
  ASSERT_TRUE(service.Launch());
  DelayedTaskForwarder forwarder(service.Runner());
  WorkerGroup group("Reclaim", kThreadPriorityNormal, WorkerGroup::ReEnqueueCallback(), &tracker,
                    &forwarder);
  group.Start(WorkerGroupParams(0, 3, Duration::FromMilliseconds(5), 0));
  std::atomic<int> entered{0};
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  for (int i = 0; i < 3; ++i) {
    group.PostTaskWithSequence(PoolTask::Create(KILN_FROM_HERE, Task([&] {
                                                  entered++;
                                                  release.WaitForever();
                                                }),
                                                TaskTraits(), Duration()),
                               MakeRefCounted<TaskSequence>());
  }
  WaitUntil([&] { return entered.load() == 3; });
  release.Raise();
  auto threads = [&] {
    int count = 0;
    for (size_t i = 0; i < group.NumberOfWorkers(); ++i) count += group.worker(i)->HasThread();
    return count;
  };
  WaitUntil([&] { return threads() == 1; });
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  group.PostTaskWithSequence(
      PoolTask::Create(KILN_FROM_HERE, Task([&] { done.Raise(); }), TaskTraits(), Duration()),
      MakeRefCounted<TaskSequence>());
  done.WaitForever();
  group.JoinAll();
  service.Shutdown();
}

// A background group's threads run at the lowest priority until shutdown has started, then at
// normal priority.
TEST(WorkerGroupTest, BackgroundThreadsAreRaisedOnceShutdownStarted) {
  PoolTaskTracker tracker;
  LoopThread service("Service");
  ASSERT_TRUE(service.Launch());
  DelayedTaskForwarder forwarder(service.Runner());
  WorkerGroup group("Background", kThreadPriorityLowered, WorkerGroup::ReEnqueueCallback(),
                    &tracker, &forwarder);
  group.Start(WorkerGroupParams(0, 1, Duration::FromSeconds(30), 0));
  const TaskTraits traits(false, false, kBackgroundPriority, ShutdownBehavior::kBlockShutdown);
  int before = 99;
  int after = 99;
  SignalEvent entered(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  group.PostTaskWithSequence(PoolTask::Create(KILN_FROM_HERE, Task([&] {
                                                before =
                                                    win::GetThreadPriority(win::GetCurrentThread());
                                                entered.Raise();
                                                release.WaitForever();
                                              }),
                                              traits, Duration()),
                             MakeRefCounted<TaskSequence>());
  entered.WaitForever();
  std::thread shutdown([&] { tracker.Shutdown(); });
  WaitUntil([&] { return tracker.HasShutdownStarted(); });
  group.PostTaskWithSequence(
      PoolTask::Create(KILN_FROM_HERE,
                       Task([&] { after = win::GetThreadPriority(win::GetCurrentThread()); }),
                       traits, Duration()),
      MakeRefCounted<TaskSequence>());
  release.Raise();
  shutdown.join();  // returns once both block-shutdown tasks ran
  EXPECT_EQ(before, internal::SystemPriorityFor(kThreadPriorityLowered));
  EXPECT_EQ(after, 0);
  group.JoinAll();
  service.Shutdown();
}

}  // namespace
}  // namespace base
