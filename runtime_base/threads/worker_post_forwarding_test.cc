#include "runtime_base/threads/worker_post_forwarding.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

// A scheduler that keeps what it is given, to look at the traits and delays.
class KeepingScheduler final : public base::ProcessWorkScheduler {
 public:
  struct Post {
    base::TaskTraits traits;
    base::Duration delay;
    base::BoundCallback task;
  };
  explicit KeepingScheduler(std::vector<Post>* posts) : posts_(posts) {}
  void PostDelayedTaskWithTraits(const base::CodeLocation&, const base::TaskTraits& traits,
                                 base::BoundCallback task, base::Duration delay) override {
    posts_->push_back(Post{traits, delay, std::move(task)});
  }
  base::RefPtr<base::TaskRunner> CreateParallelRunner(const base::TaskTraits&) override {
    return nullptr;
  }
  base::RefPtr<base::TaskRunner> CreateSequencedRunner(const base::TaskTraits&) override {
    return nullptr;
  }

 private:
  std::vector<Post>* const posts_;
};

// A post the platform library hands on goes to the process's scheduler as blocking work with its
// own stop policy and delay; without a scheduler the service thread runs it; with neither it is
// released, never run.
TEST(WorkerPostForwardingTest, APostGoesToTheSchedulerElseTheServiceThreadElseNowhere) {
  // Run whole with the other tests of its program, the process may keep a scheduler another test
  // started; replacing it would take it from under that test's threads.
  if (base::GetProcessWorkScheduler() != nullptr) {
    GTEST_SKIP() << "another test of this process keeps its scheduler";
  }
  std::vector<KeepingScheduler::Post> posts;
  base::SetProcessWorkScheduler(std::make_unique<KeepingScheduler>(&posts));
  int ran = 0;
  for (const base::WorkerStopPolicy policy :
       {base::WorkerStopPolicy::kContinueOnShutdown, base::WorkerStopPolicy::kBlockShutdown}) {
    ForwardWorkerPost(KILN_FROM_HERE, base::BindOnce([&ran] { ++ran; }),
                      base::Duration::FromMilliseconds(30), policy);
    ASSERT_FALSE(posts.empty());
    EXPECT_TRUE(posts.back().traits.may_block);
    EXPECT_EQ(posts.back().traits.shutdown_behavior, policy);
    EXPECT_EQ(posts.back().delay, base::Duration::FromMilliseconds(30));
  }
  ASSERT_EQ(posts.size(), 2u);
  std::move(posts[0].task).RunOnce();
  EXPECT_EQ(ran, 1) << "the scheduler's task is the one posted";
  posts.clear();
  base::SetProcessWorkScheduler(nullptr);

  {
    // This thread's loop stands for the service thread.
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    RegisterHostThread(kHostThreadService, base::GetCurrentTaskRunner());
    base::LoopRun run;
    ForwardWorkerPost(KILN_FROM_HERE, base::BindOnce([&ran, &run] {
                        ++ran;
                        run.Quit();
                      }),
                      base::Duration::FromMilliseconds(1),
                      base::WorkerStopPolicy::kSkipOnShutdown);
    run.Run();
    EXPECT_EQ(ran, 2);
    RegisterHostThread(kHostThreadService, nullptr);
  }

  bool released = false;
  struct SetOnRelease {
    bool* released = nullptr;
    ~SetOnRelease() {
      if (released != nullptr) *released = true;
    }
  };
  auto marker = std::make_unique<SetOnRelease>();
  marker->released = &released;
  ForwardWorkerPost(KILN_FROM_HERE,
                    base::BindOnce([&ran](std::unique_ptr<SetOnRelease>) { ++ran; },
                                   std::move(marker)),
                    base::Duration(), base::WorkerStopPolicy::kBlockShutdown);
  EXPECT_TRUE(released);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace runtime_base
