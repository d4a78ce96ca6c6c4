// Task types pick the frame scheduler's queues; without a frame the thread's runner takes them.

#include <gtest/gtest.h>

#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/dom/nodes/document.h"
#include "engine/editing/task_runners.h"
#include "engine/frame/frame_scheduler.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using TaskRunnersTest = RenderedFrameTest;

TEST_F(TaskRunnersTest, TypesPickTheFramesQueues) {
  ShowPage("<!doctype html>x");
  FrameScheduler& scheduler = frame_->scheduler();
  base::TaskRunner* first = scheduler.FirstQueue().get();
  base::TaskRunner* second = scheduler.SecondQueue().get();
  base::TaskRunner* third = scheduler.ThirdQueue().get();
  base::TaskRunner* fourth = scheduler.FourthQueue().get();
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_NE(third, fourth);
  for (TaskType type = 0; type <= 22; ++type) {
    SCOPED_TRACE(type);
    base::TaskRunner* expected = type == 2 || type == 21 ? first
                                 : type == 8             ? second
                                 : type == 14            ? third
                                                         : fourth;
    EXPECT_EQ(GetTaskRunnerForType(type, frame_).get(), expected);
    EXPECT_EQ(GetTaskRunnerForDocument(type, frame_->document()).get(), expected);
    EXPECT_EQ(GetTaskRunnerForExecutionContext(type, frame_->document()).get(), expected);
  }
  for (TaskType type : {23, 100, -1}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(GetTaskRunnerForType(type, frame_), nullptr);
    EXPECT_EQ(GetTaskRunnerForType(type, nullptr), nullptr);
  }
  // The script context's owner is the frame's document.
  {
    v8::HandleScope scope(isolate());
    EXPECT_EQ(GetTaskRunnerForScriptState(8, MainContextOf(frame_)).get(), second);
  }
  // Each queue posts to the window's runner, in order.
  std::vector<int> ran;
  auto record = [](std::vector<int>* into, int n) { into->push_back(n); };
  ASSERT_TRUE(
      GetTaskRunnerForType(8, frame_)->PostTask(KILN_FROM_HERE, base::BindOnce(record, &ran, 1)));
  ASSERT_TRUE(
      GetTaskRunnerForType(14, frame_)->PostTask(KILN_FROM_HERE, base::BindOnce(record, &ran, 2)));
  runner_->RunUntilIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// Without a frame (a frameless document, a context that is no document, none at all) every type
// takes the current thread's runner; the caller's reference is the only one added.
TEST_F(TaskRunnersTest, WithoutAFrameTheThreadsRunner) {
  ShowPage("<!doctype html>x");
  GcRootHandle<Document> held_document(Document::Create(DocumentInit::Create("", nullptr)));
  Document* frameless = held_document.Get();
  ASSERT_EQ(frameless->frame(), nullptr);
  base::RefPtr<base::TaskRunner> current = base::GetCurrentTaskRunner();
  EXPECT_EQ(GetTaskRunnerForType(2, nullptr), current);
  EXPECT_EQ(GetTaskRunnerForType(22, nullptr), current);
  EXPECT_EQ(GetTaskRunnerForDocument(8, frameless), current);
  EXPECT_EQ(GetTaskRunnerForDocument(8, nullptr), current);
  EXPECT_EQ(GetTaskRunnerForExecutionContext(14, nullptr), current);
  {
    base::RefPtr<base::TaskRunner> held = GetTaskRunnerForType(3, nullptr);
    base::RefPtr<base::TaskRunner> again = GetTaskRunnerForType(3, nullptr);
    EXPECT_EQ(held, again);
  }
}

// A queue handed out keeps working after its frame's scheduler is gone: it refuses tasks.
TEST(FrameSchedulerTest, QueuesRefuseTasksWithoutATarget) {
  base::RefPtr<base::TaskRunner> queue;
  int ran = 0;
  {
    FrameScheduler scheduler;
    queue = scheduler.FourthQueue();
    EXPECT_FALSE(queue->PostTask(KILN_FROM_HERE, base::BindOnce([](int* n) { ++*n; }, &ran)));
  }
  EXPECT_FALSE(queue->PostTask(KILN_FROM_HERE, base::BindOnce([](int* n) { ++*n; }, &ran)));
  EXPECT_FALSE(queue->IsCurrentSequence());
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace engine
