#include "base/tasks/post_task_with_reply.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/os_thread.h"

namespace base {
namespace {

uint32_t CurrentThreadId() { return OsThread::CurrentId(); }

// Notes on which thread it was destroyed; a bound argument whose release is observable.
struct ReleaseWitness {
  explicit ReleaseWitness(std::promise<uint32_t>* released) : released(released) {}
  ReleaseWitness(ReleaseWitness&& other) noexcept
      : released(std::exchange(other.released, nullptr)) {}
  ~ReleaseWitness() {
    if (released != nullptr) released->set_value(CurrentThreadId());
  }
  std::promise<uint32_t>* released;
};

TEST(PostTaskWithReplyTest, TheReplyRunsOnThePostingThreadAfterTheTask) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  ThreadWithLoop destination;
  uint32_t task_thread = 0, reply_thread = 0;
  std::vector<std::string> order;  // the reply's push follows the task's through the post
  LoopRun run;
  ASSERT_TRUE(PostTaskWithReply(destination.runner(), KILN_FROM_HERE, BindOnce([&] {
                                  task_thread = CurrentThreadId();
                                  order.push_back("task");
                                }),
                                BindOnce([&] {
                                  reply_thread = CurrentThreadId();
                                  order.push_back("reply");
                                  run.Quit();
                                })));
  run.Run();
  EXPECT_EQ(task_thread, destination.thread_id());
  EXPECT_EQ(reply_thread, CurrentThreadId());
  EXPECT_EQ(order, (std::vector<std::string>{"task", "reply"}));
}

TEST(PostTaskWithReplyTest, ToItsOwnThreadTheReplyStillFollowsTheTask) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  std::vector<std::string> order;
  ASSERT_TRUE(PostTaskWithReply(loop.task_runner().get(), KILN_FROM_HERE,
                                BindOnce([&] { order.push_back("task"); }),
                                BindOnce([&] { order.push_back("reply"); })));
  loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { order.push_back("posted after"); }));
  RunLoopUntilIdle();
  // The reply is posted when the task has run, so a task posted in between comes first.
  EXPECT_EQ(order, (std::vector<std::string>{"task", "posted after", "reply"}));
}

TEST(PostTaskWithReplyTest, ARefusedPostRunsNothingAndReleasesBothHere) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  RefPtr<TaskRunner> gone;
  {
    ThreadWithLoop destination;
    gone = destination.runner();
  }
  std::promise<uint32_t> task_released, reply_released;
  bool ran = false;
  EXPECT_FALSE(PostTaskWithReply(
      gone.get(), KILN_FROM_HERE,
      BindOnce([&](const ReleaseWitness&) { ran = true; }, ReleaseWitness(&task_released)),
      BindOnce([&](const ReleaseWitness&) { ran = true; }, ReleaseWitness(&reply_released))));
  EXPECT_FALSE(ran);
  EXPECT_EQ(task_released.get_future().get(), CurrentThreadId());
  EXPECT_EQ(reply_released.get_future().get(), CurrentThreadId());
}

TEST(PostTaskWithReplyTest, AReplyThatCannotGoBackIsStillFreed) {
  ThreadWithLoop destination;
  // Hold the destination's loop until the origin is gone.
  std::promise<void> origin_gone;
  destination.runner()->PostTask(KILN_FROM_HERE,
                                 BindOnce([&] { origin_gone.get_future().wait(); }));

  std::promise<uint32_t> reply_released;
  bool task_ran = false, reply_ran = false;
  {
    ThreadWithLoop origin;
    std::promise<void> posted;
    origin.runner()->PostTask(
        KILN_FROM_HERE, BindOnce([&] {
          EXPECT_TRUE(PostTaskWithReply(destination.runner(), KILN_FROM_HERE,
                                        BindOnce([&] { task_ran = true; }),
                                        BindOnce([&](const ReleaseWitness&) { reply_ran = true; },
                                                 ReleaseWitness(&reply_released))));
          posted.set_value();
        }));
    posted.get_future().wait();
  }  // the origin's loop is destroyed: posting the reply back will be refused
  origin_gone.set_value();

  // The task runs; the refused reply (with its carrier) is released there, never leaked. (A leak
  // would leave the future unready for good; the bound only turns that into a failure.)
  std::future<uint32_t> released = reply_released.get_future();
  ASSERT_EQ(released.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(released.get(), destination.thread_id());
  destination.Stop();
  EXPECT_TRUE(task_ran);
  EXPECT_FALSE(reply_ran);
}

}  // namespace
}  // namespace base
