#include "base/tasks/task_cancel_registry.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"

namespace base {
namespace {

class TaskCancelRegistryTest : public testing::Test {
 protected:
  TaskLoop loop_{TaskLoop::kTypeDefault};
  ThreadWithLoop worker_;
};

TEST_F(TaskCancelRegistryTest, IdsStartAtOneAndTheReplyUntracksThem) {
  TaskCancelRegistry registry;
  bool task_ran = false, reply_ran = false;
  LoopRun run;
  const auto id = registry.PostTaskThenReply(worker_.runner(), KILN_FROM_HERE,
                                             BindOnce([&] { task_ran = true; }), BindOnce([&] {
                                               reply_ran = true;
                                               run.Quit();
                                             }));
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(registry.HasTrackedTasks());
  run.Run();
  EXPECT_TRUE(task_ran);
  EXPECT_TRUE(reply_ran);
  EXPECT_FALSE(registry.HasTrackedTasks());
  EXPECT_EQ(registry.PostTask(worker_.runner(), KILN_FROM_HERE, BindOnce([] {})), 2);
  RunLoopUntilIdle();
}

TEST_F(TaskCancelRegistryTest, DestroyingTheRegistryCancelsTaskAndReplyAndTouchesItNoMore) {
  // The worker waits until the registry is gone before it gets to the task.
  std::promise<void> registry_gone;
  worker_.runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { registry_gone.get_future().wait(); }));
  bool task_ran = false, reply_ran = false;
  auto registry = std::make_unique<TaskCancelRegistry>();
  registry->PostTaskThenReply(worker_.runner(), KILN_FROM_HERE, BindOnce([&] { task_ran = true; }),
                              BindOnce([&] { reply_ran = true; }));
  registry.reset();
  registry_gone.set_value();
  // Once the worker has passed the task, the reply (and its untracking) is queued here.
  std::promise<void> worker_passed;
  worker_.runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { worker_passed.set_value(); }));
  worker_passed.get_future().wait();
  RunLoopUntilIdle();
  EXPECT_FALSE(task_ran);
  EXPECT_FALSE(reply_ran);
}

TEST_F(TaskCancelRegistryTest, CancellingAfterTheTaskSuppressesOnlyTheReply) {
  TaskCancelRegistry registry;
  bool task_ran = false, reply_ran = false;
  std::promise<void> task_done;
  registry.PostTaskThenReply(worker_.runner(), KILN_FROM_HERE, BindOnce([&] {
                               task_ran = true;
                               task_done.set_value();
                             }),
                             BindOnce([&] { reply_ran = true; }));
  task_done.get_future().wait();
  registry.CancelEverything();
  EXPECT_TRUE(registry.HasTrackedTasks());  // entries stay until their work untracks them
  // The reply's turn: it does not run, but the id is untracked.
  std::promise<void> worker_passed;
  worker_.runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { worker_passed.set_value(); }));
  worker_passed.get_future().wait();
  RunLoopUntilIdle();
  EXPECT_TRUE(task_ran);
  EXPECT_FALSE(reply_ran);
  EXPECT_FALSE(registry.HasTrackedTasks());
}

TEST_F(TaskCancelRegistryTest, ARefusedPostGivesNoIdAndLeavesNoEntry) {
  RefPtr<TaskRunner> gone;
  {
    ThreadWithLoop short_lived;
    gone = short_lived.runner();
  }
  TaskCancelRegistry registry;
  EXPECT_EQ(registry.PostTask(gone.get(), KILN_FROM_HERE, BindOnce([] {})),
            TaskCancelRegistry::kBadTaskId);
  EXPECT_FALSE(registry.HasTrackedTasks());
}

TEST_F(TaskCancelRegistryTest, ATrackedIdIsUntrackedOnItsSequenceWhenItsCallbackGoes) {
  TaskCancelRegistry registry;
  Callback<bool()> is_cancelled;
  EXPECT_EQ(registry.IssueTrackedTaskId(&is_cancelled), 1);
  EXPECT_FALSE(is_cancelled.Run());
  registry.CancelEverything();
  EXPECT_TRUE(is_cancelled.Run());

  // Dropped on another thread: the untracking is posted back here, not done there.
  std::thread other([callback = std::move(is_cancelled)]() mutable { callback.Reset(); });
  other.join();
  EXPECT_TRUE(registry.HasTrackedTasks());
  RunLoopUntilIdle();
  EXPECT_FALSE(registry.HasTrackedTasks());

  // Dropped here: untracked at once.
  Callback<bool()> local;
  registry.IssueTrackedTaskId(&local);
  EXPECT_TRUE(registry.HasTrackedTasks());
  local.Reset();
  EXPECT_FALSE(registry.HasTrackedTasks());
}

}  // namespace
}  // namespace base
