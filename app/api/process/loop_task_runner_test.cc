#include "app/api/process/loop_task_runner.h"

#include <uv.h>

#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/tasks/bind.h"

namespace app {
namespace {

class LoopTaskRunnerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(uv_loop_init(&loop_), 0); }
  void TearDown() override {
    uv_run(&loop_, UV_RUN_DEFAULT);  // lets the loop finish closing the timers
    EXPECT_EQ(uv_loop_close(&loop_), 0) << "a timer record is still registered";
  }

  base::BoundCallback Append(char c) {
    return base::BindOnce([](std::string* log, char c) { log->push_back(c); }, &log_, c);
  }

  uv_loop_t loop_;
  std::string log_;
};

TEST_F(LoopTaskRunnerTest, DelaysBecomeWholeMilliseconds) {
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(0), 0u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(-5), 0u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(999), 0u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(1999), 1u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(2000), 2u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(std::numeric_limits<int64_t>::max()),
            std::numeric_limits<uint64_t>::max());
}

TEST_F(LoopTaskRunnerTest, TasksRunOnTheLoopInTimerOrderAndOnlyOnce) {
  RefPtr<LoopTaskRunner> runner = MakeRefCounted<LoopTaskRunner>(&loop_);
  EXPECT_TRUE(runner->PostDelayedTask(KILN_FROM_HERE, Append('c'), 3000));
  EXPECT_TRUE(runner->PostDelayedTask(KILN_FROM_HERE, Append('a'), 0));
  EXPECT_TRUE(runner->PostDelayedTask(KILN_FROM_HERE, Append('b'), 0));
  // Nothing runs inside the post.
  EXPECT_EQ(log_, "");
  EXPECT_EQ(runner->pending_count(), 3u);
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "abc");
  EXPECT_EQ(runner->pending_count(), 0u);
}

TEST_F(LoopTaskRunnerTest, ATaskMayPostAnotherAndReleaseTheRunner) {
  RefPtr<LoopTaskRunner> runner = MakeRefCounted<LoopTaskRunner>(&loop_);
  struct Context {
    RefPtr<LoopTaskRunner> runner;
    std::string* log;
  };
  Context context{runner, &log_};
  runner->PostDelayedTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](Context* context) {
            context->log->push_back('1');
            context->runner->PostDelayedTask(
                KILN_FROM_HERE,
                base::BindOnce([](std::string* log) { log->push_back('2'); }, context->log), 0);
          },
          &context),
      0);
  runner = nullptr;  // the context keeps the last reference
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "12");
  context.runner = nullptr;
}

TEST_F(LoopTaskRunnerTest, ReleasingTheRunnerReleasesPendingTasksUnrun) {
  int released = 0;
  struct Counter {
    explicit Counter(int* count) : count(count) {}
    Counter(Counter&& other) noexcept : count(std::exchange(other.count, nullptr)) {}
    ~Counter() {
      if (count != nullptr) ++*count;
    }
    int* count;
  };
  RefPtr<LoopTaskRunner> runner = MakeRefCounted<LoopTaskRunner>(&loop_);
  runner->PostDelayedTask(KILN_FROM_HERE,
                          base::BindOnce([](std::string* log, Counter) { log->push_back('x'); },
                                         &log_, Counter(&released)),
                          0);
  runner->PostDelayedTask(KILN_FROM_HERE, Append('y'), 60 * 1000 * 1000);
  runner = nullptr;
  EXPECT_EQ(released, 1);
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "");
}

}  // namespace
}  // namespace app
