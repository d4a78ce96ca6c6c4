// The worker pool as seen through its task runners: behaviours of delayed posts, which runner
// counts as current where, destruction on the creator's runner, redirection to the process
// scheduler, and the order of the pool's lock and the trace hooks.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/pool_trace_hooks.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/task_worker.h"
#include "base/tasks/test/counted_task.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/signal_event.h"

namespace base {
namespace {

class DestroyedObserver : public TaskWorkerObserver {
 public:
  void OnWorkQueued() override {}
  void OnShutdownWaitStarting() override {}
  void OnPoolDestroyed() override {
    thread = OsThread::CurrentId();
    destroyed.Raise();
  }
  uint32_t thread = 0;
  SignalEvent destroyed{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
};

class TaskWorkerRunnersTest : public testing::Test {
 protected:
  void SetUp() override { internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kEnabled); }
  void TearDown() override { internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kEnabled); }

  static void ShutDownAndDestroy(RefPtr<TaskWorker>& pool) {
    pool->Shutdown(0);
    DestroyedObserver observer;
    pool->state()->SetObserver(&observer);
    pool.Reset();
    observer.destroyed.WaitForever();
  }
};

// Without delay a runner keeps its behaviour; with one the task becomes skip-on-shutdown and is
// dropped when shutdown comes first.
TEST_F(TaskWorkerRunnersTest, DelayedPostsAreSkippedAtShutdown) {
  RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(1, "Runners", 1);
  RefPtr<TaskRunner> must_run = pool->MakeRunner(WorkerStopPolicy::kBlockShutdown);
  RefPtr<TaskRunner> ordered = pool->MakeSequenceRunner(AllocateSequenceId());
  std::atomic<int> ran{0};
  std::atomic<int> destroyed{0};
  const Duration hour = Duration::FromSeconds(3600);
  for (TaskRunner* runner : {must_run.get(), ordered.get(), static_cast<TaskRunner*>(pool.get())}) {
    EXPECT_TRUE(runner->PostTaskAfter(KILN_FROM_HERE, Task([&] { ran++; }, &destroyed), hour));
    EXPECT_TRUE(runner->PostTask(KILN_FROM_HERE, Task([&] { ran++; }, &destroyed)));
  }
  must_run.Reset();
  ordered.Reset();
  ShutDownAndDestroy(pool);
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(destroyed.load(), 6);
}

TEST_F(TaskWorkerRunnersTest, WhichRunnerIsCurrentWhere) {
  RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(2, "Runners", 1);
  RefPtr<TaskRunner> plain = pool->MakeRunner(WorkerStopPolicy::kSkipOnShutdown);
  RefPtr<TaskRunner> first = pool->MakeSequenceRunner(AllocateSequenceId());
  RefPtr<TaskRunner> second = pool->MakeSequenceRunner(AllocateSequenceId());
  EXPECT_FALSE(pool->IsCurrentSequence());
  EXPECT_FALSE(plain->IsCurrentSequence());
  EXPECT_FALSE(first->IsCurrentSequence());

  struct Seen {
    bool pool, plain, first, second, has_ordered, ordered_is_first, behaviour_skip;
  };
  auto look = [&](Seen* seen, SignalEvent* done) {
    return Task([&, seen, done] {
      seen->pool = pool->IsCurrentSequence();
      seen->plain = plain->IsCurrentSequence();
      seen->first = first->IsCurrentSequence();
      seen->second = second->IsCurrentSequence();
      seen->has_ordered = HasCurrentOrderedRunner();
      RefPtr<TaskRunner> current = GetCurrentOrderedRunner();
      seen->ordered_is_first =
          current != nullptr && current->IsCurrentSequence() && first->IsCurrentSequence();
      seen->behaviour_skip =
          GetCurrentTaskWorkerThread()->current_behaviour() == WorkerStopPolicy::kSkipOnShutdown;
      done->Raise();
    });
  };
  Seen in_first{}, in_first_delayed{}, in_plain{};
  SignalEvent done1(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent done2(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent done3(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  first->PostTask(KILN_FROM_HERE, look(&in_first, &done1));
  first->PostTaskAfter(KILN_FROM_HERE, look(&in_first_delayed, &done2),
                       Duration::FromMilliseconds(1));
  plain->PostTask(KILN_FROM_HERE, look(&in_plain, &done3));
  done1.WaitForever();
  done2.WaitForever();
  done3.WaitForever();

  EXPECT_TRUE(in_first.pool && in_first.plain && in_first.first && in_first.has_ordered);
  EXPECT_FALSE(in_first.second);
  EXPECT_TRUE(in_first.ordered_is_first);
  EXPECT_FALSE(in_first.behaviour_skip);  // kept behaviour 2
  // The delayed post kept its sequence and became skip-on-shutdown.
  EXPECT_TRUE(in_first_delayed.first);
  EXPECT_TRUE(in_first_delayed.behaviour_skip);
  // A task without a sequence: every plain runner is current, no sequence runner is.
  EXPECT_TRUE(in_plain.pool && in_plain.plain);
  EXPECT_FALSE(in_plain.first || in_plain.second || in_plain.has_ordered);

  plain.Reset();
  first.Reset();
  second.Reset();
  ShutDownAndDestroy(pool);
}

// The runner that GetCurrentOrderedRunner makes on a pool thread keeps the running sequence and
// posts must-run tasks, even from a task that is itself skipped at shutdown.
TEST_F(TaskWorkerRunnersTest, CurrentSequenceRunnerPostsMustRunTasksOfTheSequence) {
  RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(1, "Runners", 1);
  const SequenceId sequence = AllocateSequenceId();
  SequenceId seen_sequence = 0;
  WorkerStopPolicy seen_behaviour = WorkerStopPolicy::kContinueOnShutdown;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  auto follow_up = [&] {
    seen_sequence = GetCurrentTaskWorkerThread()->current_sequence_id();
    seen_behaviour = GetCurrentTaskWorkerThread()->current_behaviour();
    done.Raise();
  };
  ASSERT_TRUE(
      pool->state()->Post(sequence, WorkerStopPolicy::kSkipOnShutdown, KILN_FROM_HERE, Task([&] {
                            ASSERT_TRUE(HasCurrentOrderedRunner());
                            GetCurrentOrderedRunner()->PostTask(KILN_FROM_HERE, Task(follow_up));
                          }),
                          Duration()));
  done.WaitForever();
  EXPECT_EQ(seen_sequence, sequence);
  EXPECT_EQ(seen_behaviour, WorkerStopPolicy::kBlockShutdown);
  ShutDownAndDestroy(pool);
}

// The last reference dropped on a pool thread: the pool is destroyed on its creator's runner.
TEST_F(TaskWorkerRunnersTest, LastReleaseOnAPoolThreadDestroysOnTheCreatorsRunner) {
  ThreadWithLoop creator;
  RefPtr<TaskWorker> pool;
  SignalEvent made(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  creator.runner()->PostTask(KILN_FROM_HERE, Task([&] {
                               pool = MakeRefCounted<TaskWorker>(1, "Released", 1);
                               made.Raise();
                             }));
  made.WaitForever();
  DestroyedObserver observer;
  pool->state()->SetObserver(&observer);

  SignalEvent entered(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  RefPtr<TaskRunner> runner = pool->MakeRunner(WorkerStopPolicy::kContinueOnShutdown);
  runner->PostTask(KILN_FROM_HERE,
                   BindOnce(
                       [](RefPtr<TaskRunner>, SignalEvent* entered, SignalEvent* release) {
                         entered->Raise();
                         release->WaitForever();
                       },
                       runner, &entered, &release));
  entered.WaitForever();
  pool->Shutdown(0);  // does not wait for the running continue-on-shutdown task
  runner.Reset();
  pool.Reset();
  release.Raise();  // the task's end drops the last reference on the pool thread
  observer.destroyed.WaitForever();
  EXPECT_EQ(observer.thread, creator.thread_id());
}

// Without a runner on the creating thread the deletion goes to the system pool: never to the
// pool's own thread, and never lost.
TEST_F(TaskWorkerRunnersTest, LastReleaseWithoutACreatorRunnerDestroysOnTheSystemPool) {
  ASSERT_FALSE(HasCurrentOrderedRunner());
  RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(1, "Orphan", 1);
  DestroyedObserver observer;
  pool->state()->SetObserver(&observer);
  std::atomic<uint32_t> pool_thread{0};
  SignalEvent entered(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  RefPtr<TaskRunner> runner = pool->MakeRunner(WorkerStopPolicy::kContinueOnShutdown);
  runner->PostTask(KILN_FROM_HERE, Task([&, keep = runner] {
                     pool_thread = OsThread::CurrentId();
                     entered.Raise();
                     release.WaitForever();
                   }));
  entered.WaitForever();
  pool->Shutdown(0);
  runner.Reset();
  pool.Reset();
  release.Raise();
  observer.destroyed.WaitForever();
  EXPECT_NE(observer.thread, pool_thread.load());
  EXPECT_NE(observer.thread, OsThread::CurrentId());
}

// A scheduler that records which runners the pool asked for and what was posted to them.
class RecordingScheduler : public ProcessWorkScheduler {
 public:
  class Runner : public TaskRunner {
   public:
    Runner(RecordingScheduler* owner, bool sequenced, const TaskTraits& traits)
        : owner_(owner), sequenced(sequenced), traits(traits) {}
    bool PostTaskAfter(const CodeLocation&, BoundCallback task, Duration) override {
      ++posted;
      task.RunOnce();
      return true;
    }
    bool IsCurrentSequence() const override { return false; }
    bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                               Duration delay) override {
      return PostTaskAfter(location, std::move(task), delay);
    }
    RecordingScheduler* owner_;
    const bool sequenced;
    const TaskTraits traits;
    int posted = 0;
  };

  void PostDelayedTaskWithTraits(const CodeLocation&, const TaskTraits&, BoundCallback,
                                 Duration) override {}
  RefPtr<TaskRunner> CreateParallelRunner(const TaskTraits& traits) override {
    runners.push_back(MakeRefCounted<Runner>(this, false, traits));
    return runners.back();
  }
  RefPtr<TaskRunner> CreateSequencedRunner(const TaskTraits& traits) override {
    runners.push_back(MakeRefCounted<Runner>(this, true, traits));
    return runners.back();
  }

  std::vector<RefPtr<Runner>> runners;
};

TEST_F(TaskWorkerRunnersTest, RedirectedPoolHandsTasksToTheScheduler) {
  auto owned = std::make_unique<RecordingScheduler>();
  RecordingScheduler* scheduler = owned.get();
  SetProcessWorkScheduler(std::move(owned));
  internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kRedirected);

  RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(4, "Redirected", 2);
  const SequenceId a = AllocateSequenceId();
  const SequenceId b = AllocateSequenceId();
  int ran = 0;
  auto count = [&] { return Task([&] { ++ran; }); };
  struct Post {
    SequenceId sequence;
    WorkerStopPolicy behaviour;
  };
  const Post posts[] = {
      {a, WorkerStopPolicy::kBlockShutdown},  {a, WorkerStopPolicy::kSkipOnShutdown},
      {b, WorkerStopPolicy::kBlockShutdown},  {0, WorkerStopPolicy::kContinueOnShutdown},
      {0, WorkerStopPolicy::kSkipOnShutdown}, {0, WorkerStopPolicy::kBlockShutdown},
      {0, WorkerStopPolicy::kSkipOnShutdown},
  };
  for (const Post& post : posts) {
    EXPECT_TRUE(
        pool->state()->Post(post.sequence, post.behaviour, KILN_FROM_HERE, count(), Duration()));
  }
  EXPECT_EQ(ran, 7);
  int sequenced = 0;
  int parallel = 0;
  for (const auto& runner : scheduler->runners) {
    (runner->sequenced ? sequenced : parallel)++;
    EXPECT_TRUE(runner->traits.may_block && runner->traits.with_sync_primitives);
    EXPECT_EQ(runner->traits.priority, 2);
  }
  EXPECT_EQ(sequenced, 2);  // one per sequence, made at its first post
  EXPECT_EQ(parallel, 3);   // one per behaviour
  EXPECT_EQ(scheduler->runners[0]->posted, 2);
  EXPECT_FALSE(pool->IsCurrentSequence());
  pool->Shutdown(0);
  pool.Reset();
  SetProcessWorkScheduler(nullptr);
}

// The pool's trace events are opened with its lock held: trace locks come after the pool's.
TaskWorkerState* g_traced_state = nullptr;
std::atomic<int> g_flow_events{0};
std::atomic<int> g_flow_events_without_lock{0};

void BeginFlow(TaskTraceRecord*, uint64_t, uint32_t) {
  ++g_flow_events;
  if (!g_traced_state->IsLockHeldForTesting()) ++g_flow_events_without_lock;
}
void BeginRun(TaskTraceRecord*, int32_t pool, const CodeLocation&) {
  // Only the worker pool's own runs: the pool may be deleted on the system pool, which traces its
  // run without any pool lock.
  if (pool != kTraceWorkerPool) return;
  if (!g_traced_state->IsLockHeldForTesting()) ++g_flow_events_without_lock;
}
void Ignore(uint64_t) {}
void IgnoreInfo(TaskTraceRecord*, const char*) {}
void End(TaskTraceRecord*) {}

TEST_F(TaskWorkerRunnersTest, TraceEventsAreRecordedInsideThePoolsLock) {
  static const PoolTraceHooks kHooks = {&BeginFlow, &BeginRun, &Ignore, &IgnoreInfo, &End};
  RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(2, "Traced", 1);
  g_traced_state = pool->state();
  g_flow_events = 0;
  g_flow_events_without_lock = 0;
  // The recorder's own hooks (installed once, when it is made) come back afterwards.
  const PoolTraceHooks* previous = GetPoolTraceHooks();
  InstallPoolTraceHooks(&kHooks);
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  std::atomic<int> left{3};
  for (int i = 0; i < 3; ++i) {
    pool->PostTask(KILN_FROM_HERE, Task([&] {
                     if (--left == 0) done.Raise();
                   }));
  }
  done.WaitForever();
  ShutDownAndDestroy(pool);
  InstallPoolTraceHooks(previous);
  EXPECT_EQ(g_flow_events.load(), 6);  // flow out at each post, flow in at each run
  EXPECT_EQ(g_flow_events_without_lock.load(), 0);
}

}  // namespace
}  // namespace base
