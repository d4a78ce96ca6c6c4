#include "base/tasks/incoming_task_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/internal/delayed_task_heap.h"
#include "base/tasks/message_pump.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {
namespace {

BoundCallback Nothing() {
  return BindOnce([] {});
}

QueuedTask TaskAt(int64_t run_time, int32_t sequence_number) {
  QueuedTask task(KILN_FROM_HERE, Nothing(), MonotonicTime::FromMicroseconds(run_time), true);
  task.sequence_number = sequence_number;
  return task;
}

TEST(QueuedTaskTest, DelayedOrderIsRunTimeThenSequenceAcrossTheWrap) {
  struct Case {
    int64_t a_time;
    int32_t a_sequence;
    int64_t b_time;
    int32_t b_sequence;
    bool a_runs_after_b;
  };
  const Case cases[] = {
      {10, 1, 20, 0, false},                 // earlier time first, whatever the sequence
      {20, 0, 10, 1, true},                  //
      {10, 1, 10, 2, false},                 // equal times: posting order
      {10, 2, 10, 1, true},                  //
      {10, INT32_MIN, 10, INT32_MAX, true},  // the counter wrapped: INT32_MIN was posted later
      {10, INT32_MAX, 10, INT32_MIN, false},
      {10, 5, 10, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.a_time << "/" << c.a_sequence << " vs " << c.b_time << "/" << c.b_sequence);
    EXPECT_EQ(QueuedTask::RunsAfter(TaskAt(c.a_time, c.a_sequence), TaskAt(c.b_time, c.b_sequence)),
              c.a_runs_after_b);
  }

  // The loop's heap: by run time, equal times in posting order through the wrap, whatever order
  // they arrive in.
  internal::DelayedTaskHeap heap;
  for (int32_t sequence : {INT32_MIN + 1, INT32_MAX, INT32_MIN, INT32_MAX - 1}) {
    heap.Push(TaskAt(10, sequence));
  }
  heap.Push(TaskAt(5, 7));
  std::vector<int32_t> popped;
  while (!heap.empty()) popped.push_back(heap.Pop().sequence_number);
  EXPECT_EQ(popped, (std::vector<int32_t>{7, INT32_MAX - 1, INT32_MAX, INT32_MIN, INT32_MIN + 1}));
  // Slots are reused once freed.
  heap.Push(TaskAt(3, 1));
  heap.Push(TaskAt(1, 2));
  EXPECT_EQ(heap.Pop().sequence_number, 2);
  heap.Push(TaskAt(2, 3));
  EXPECT_EQ(heap.top().sequence_number, 3);
  EXPECT_EQ(heap.size(), 2u);
}

// Counts wake-ups; the test drives the loop's work itself.
class CountingPump final : public MessagePump {
 public:
  explicit CountingPump(std::atomic<int>* wake_ups) : wake_ups_(wake_ups) {}
  void Run(PumpDelegate* delegate) override {}
  void Quit() override {}
  void ScheduleWork() override { ++*wake_ups_; }
  void ScheduleDelayedWork(const MonotonicTime& delayed_work_time) override {}

 private:
  std::atomic<int>* wake_ups_;
};

TEST(IncomingTaskQueueTest, ThePumpIsWokenOnlyWhenTheQueueStopsBeingEmpty) {
  std::atomic<int> wake_ups{0};
  TaskLoop loop(TaskLoop::kTypeDefault, BindRepeating([&]() -> std::unique_ptr<MessagePump> {
                  return std::make_unique<CountingPump>(&wake_ups);
                }));
  RefPtr<TaskRunner> runner = loop.task_runner();

  // Not bound yet: queued, nobody woken; binding wakes the pump once for what waits.
  runner->PostTask(KILN_FROM_HERE, Nothing());
  runner->PostTask(KILN_FROM_HERE, Nothing());
  EXPECT_EQ(wake_ups, 0);
  loop.AttachToCurrentThread();
  EXPECT_EQ(wake_ups, 1);

  // The loop takes the batch; the queue counts as woken until a reload finds it empty.
  EXPECT_TRUE(loop.RunImmediateWork());
  runner->PostTask(KILN_FROM_HERE, Nothing());
  EXPECT_EQ(wake_ups, 1);
  while (loop.RunImmediateWork()) {
  }
  runner->PostTask(KILN_FROM_HERE, Nothing());
  runner->PostTask(KILN_FROM_HERE, Nothing());
  EXPECT_EQ(wake_ups, 2);
}

TEST(IncomingTaskQueueTest, NumbersTasksAndMarksDelaysUnder32MillisecondsHighResolution) {
  TaskLoop loop(TaskLoop::kTypeDefault, TaskLoop::PumpFactory());  // never bound: never woken
  auto queue = MakeRefCounted<IncomingTaskQueue>(&loop);
  struct Case {
    Duration delay;
    bool delayed;
    bool high_resolution;
  };
  const Case cases[] = {
      {Duration(), false, false},
      {Duration::FromMilliseconds(-5), false, false},
      {Duration::FromMicroseconds(31999), true, true},  // 31 whole milliseconds
      {Duration::FromMilliseconds(31), true, true},
      {Duration::FromMilliseconds(32), true, false},
      {Duration::Max(), true, false},
  };
  const MonotonicTime before = MonotonicTime::Now();
  for (const Case& c : cases) {
    EXPECT_TRUE(queue->AddToIncomingQueue(KILN_FROM_HERE, Nothing(), c.delay, true));
  }
  PostedTaskReader work;
  EXPECT_EQ(queue->ReloadWorkQueue(&work), 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(work.empty());
    const QueuedTask& task = work.front();
    EXPECT_EQ(task.sequence_number, static_cast<int32_t>(i));
    EXPECT_EQ(task.is_delayed(), cases[i].delayed);
    EXPECT_EQ(task.high_resolution, cases[i].high_resolution);
    if (cases[i].delayed) {
      EXPECT_GE(task.delayed_run_time, before + cases[i].delay);
    }
    work.pop_front();
  }
  EXPECT_TRUE(work.empty());
  // The count restarts after each reload.
  EXPECT_EQ(queue->ReloadWorkQueue(&work), 0);

  // Detached from its loop: refused.
  queue->WillDestroyCurrentLoop(&work);
  EXPECT_FALSE(queue->AddToIncomingQueue(KILN_FROM_HERE, Nothing(), Duration(), true));
}

// A post hook that itself posts to the same loop (as trace recording may, when it tells its
// observers that the buffer is full) must not find the queue's lock still held.
TaskRunner* g_reposting_runner = nullptr;
int g_posts_seen = 0;

TEST(IncomingTaskQueueTest, ThePostHookMayPostToTheSameLoop) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  g_reposting_runner = loop.task_runner().get();
  g_posts_seen = 0;
  static const TaskTraceHooks kHooks = {
      [](const QueuedTask&, uint64_t) {
        if (++g_posts_seen == 1) g_reposting_runner->PostTask(KILN_FROM_HERE, Nothing());
      },
      [](TaskTraceRecord*, const char*, const QueuedTask&, uint64_t, int64_t) {},
      [](TaskTraceRecord*, const QueuedTask&) {}, [](TaskTraceRecord*, uint32_t) {},
      [](TaskTraceRecord*) {}};
  const TaskTraceHooks* previous = GetTaskTraceHooks();
  InstallTaskTraceHooks(&kHooks);
  loop.task_runner()->PostTask(KILN_FROM_HERE, Nothing());
  InstallTaskTraceHooks(previous);
  EXPECT_EQ(g_posts_seen, 2);
  int ran = 0;
  while (loop.RunImmediateWork()) ++ran;
  EXPECT_EQ(ran, 2);
}

TEST(IncomingTaskQueueDeathTest, AnEmptyTaskTraps) {
  TaskLoop loop(TaskLoop::kTypeDefault, TaskLoop::PumpFactory());
  EXPECT_DEATH(loop.task_runner()->PostTask(KILN_FROM_HERE, BoundCallback()), "empty task");
}

}  // namespace
}  // namespace base
