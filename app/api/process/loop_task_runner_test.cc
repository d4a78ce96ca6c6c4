/*
 * Runs the task runner on a private libuv loop and checks order, timing and release of its tasks.
 * Tasks append letters to a shared log, so one string shows both what ran and in which order. Each
 * test drops its runner before TearDown, which turns the loop once more to finish closing timers
 * and then requires the loop to close without leftovers.
 */
#include "app/api/process/loop_task_runner.h"

#include <uv.h>

#include <limits>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"

namespace app {
namespace {

class LoopTaskRunnerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(uv_loop_init(&loop_), 0); }
  void TearDown() override {
    uv_run(&loop_, UV_RUN_DEFAULT);  // lets the loop finish closing the timers
    // libuv answers UV_EBUSY while a handle is still registered, so each test also checks for
    // leaked timers.
    EXPECT_EQ(uv_loop_close(&loop_), 0) << "a timer record is still registered";
  }

  // The task keeps a bare pointer to log_, which the fixture keeps alive past the last turn of the
  // loop.
  base::BoundCallback Append(char c) {
    return base::BindOnce([](std::string* log, char c) { log->push_back(c); }, &log_, c);
  }

  uv_loop_t loop_;
  std::string log_;
};

base::Duration Us(int64_t microseconds) { return base::Duration::FromMicroseconds(microseconds); }

// Counts its own destruction, so a test can see where and whether a bound task was released.
struct Counter {
  explicit Counter(int* count) : count(count) {}
  // Moving empties the source, so however often the bound value is moved, only its final holder
  // raises the count.
  Counter(Counter&& other) noexcept : count(std::exchange(other.count, nullptr)) {}
  ~Counter() {
    if (count != nullptr) ++*count;
  }
  int* count;
};

TEST_F(LoopTaskRunnerTest, DelaysBecomeWholeMilliseconds) {
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(Us(0)), 0u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(Us(-5)), 0u);
  // Truncated, not rounded: 999 microseconds give 0 and 1999 give 1.
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(Us(999)), 0u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(Us(1999)), 1u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(Us(2000)), 2u);
  EXPECT_EQ(LoopTaskRunner::TimeoutForDelay(base::Duration::Max()),
            std::numeric_limits<uint64_t>::max());
}

TEST_F(LoopTaskRunnerTest, TasksRunOnTheLoopInTimerOrderAndOnlyOnce) {
  base::RefPtr<LoopTaskRunner> runner = base::MakeRefCounted<LoopTaskRunner>(&loop_);
  // Posted first but due last, at 3 ms. The other two are due at once and keep their posting
  // order, which gives "abc".
  EXPECT_TRUE(runner->PostTaskAfter(KILN_FROM_HERE, Append('c'), Us(3000)));
  EXPECT_TRUE(runner->PostTask(KILN_FROM_HERE, Append('a')));
  EXPECT_TRUE(runner->PostOuterRunTask(KILN_FROM_HERE, Append('b')));
  // Nothing runs inside the post.
  EXPECT_EQ(log_, "");
  EXPECT_EQ(runner->pending_count(), 3u);
  // UV_RUN_DEFAULT returns when no active handle is left, so all three timers have fired and
  // closed by then.
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "abc");
  EXPECT_EQ(runner->pending_count(), 0u);
}

TEST_F(LoopTaskRunnerTest, ATaskMayPostAnotherAndReleaseTheRunner) {
  base::RefPtr<LoopTaskRunner> runner = base::MakeRefCounted<LoopTaskRunner>(&loop_);
  // Holds a reference for the task, which itself gets only a pointer to this struct; the struct
  // must outlive the loop run.
  struct Context {
    base::RefPtr<LoopTaskRunner> runner;
    std::string* log;
  };
  Context context{runner, &log_};
  runner->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](Context* context) {
            context->log->push_back('1');
            context->runner->PostTask(
                KILN_FROM_HERE,
                base::BindOnce([](std::string* log) { log->push_back('2'); }, context->log));
          },
          &context));
  runner = nullptr;  // the context keeps the last reference
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "12");
  context.runner = nullptr;
}

TEST_F(LoopTaskRunnerTest, ReleasingTheRunnerReleasesPendingTasksUnrun) {
  int released = 0;
  base::RefPtr<LoopTaskRunner> runner = base::MakeRefCounted<LoopTaskRunner>(&loop_);
  runner->PostTask(KILN_FROM_HERE,
                   base::BindOnce([](std::string* log, Counter) { log->push_back('x'); }, &log_,
                                  Counter(&released)));
  // Were this timer left running, the uv_run below would wait the full minute and then log 'y'.
  runner->PostTaskAfter(KILN_FROM_HERE, Append('y'), base::Duration::FromSeconds(60));
  runner = nullptr;
  // Checked before the loop turns again: the task is released by the runner's destructor, not
  // later by the timer's close callback.
  EXPECT_EQ(released, 1);
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "");
}

// Installed as the thread's current runner, it is what the platform library's posting code finds;
// on another thread it is not current, and a post from there is refused and released there,
// without touching the loop.
TEST_F(LoopTaskRunnerTest, AsTheThreadsRunnerItTakesPostsFromItsOwnThreadOnly) {
  base::RefPtr<LoopTaskRunner> runner = base::MakeRefCounted<LoopTaskRunner>(&loop_);
  base::TaskRunnerHandle handle;
  handle.Install(runner);
  ASSERT_TRUE(base::HasCurrentTaskRunner());
  EXPECT_EQ(base::GetCurrentTaskRunner().get(), runner.get());
  EXPECT_TRUE(base::GetCurrentTaskRunner()->IsCurrentSequence());
  EXPECT_TRUE(base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, Append('a')));

  // Both flags start at the value the test does not expect, so they pass only if the thread really
  // wrote them.
  bool current_elsewhere = true;
  bool posted_elsewhere = true;
  int released = 0;
  bool released_before_return = false;
  std::thread other([&] {
    current_elsewhere = runner->IsCurrentSequence();
    posted_elsewhere = runner->PostTask(
        KILN_FROM_HERE, base::BindOnce([](std::string* log, Counter) { log->push_back('x'); },
                                       &log_, Counter(&released)));
    // Read on the posting thread right after the post, which shows that the refused task was
    // released inside the call.
    released_before_return = released == 1;
  });
  // After the join the results can be read without a lock.
  other.join();
  EXPECT_FALSE(current_elsewhere);
  EXPECT_FALSE(posted_elsewhere);
  EXPECT_TRUE(released_before_return);
  // Only 'a' is waiting; the refused post left no entry behind.
  EXPECT_EQ(runner->pending_count(), 1u);

  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(log_, "a");
  handle.Remove();
  EXPECT_FALSE(base::HasCurrentTaskRunner());
}

}  // namespace
}  // namespace app
