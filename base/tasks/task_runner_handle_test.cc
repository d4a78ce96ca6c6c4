#include "base/tasks/task_runner_handle.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "base/tasks/task_loop.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/tasks/test/manual_task_runner.h"

namespace base {
namespace {

// A runner that accepts nothing; only its identity matters here.
class NamedRunner final : public TaskRunner {
 public:
  bool PostTaskAfter(const CodeLocation&, BoundCallback, Duration) override { return false; }
  bool PostOuterRunTaskAfter(const CodeLocation&, BoundCallback, Duration) override {
    return false;
  }
  bool IsCurrentSequence() const override { return false; }
};

TEST(TaskRunnerHandleTest, AHandleIsTheCurrentRunnerOfItsThreadOnly) {
  auto runner = MakeRefCounted<NamedRunner>();
  EXPECT_FALSE(HasCurrentTaskRunner());
  TaskRunnerHandle handle;
  handle.Install(runner);
  EXPECT_TRUE(HasCurrentTaskRunner());
  EXPECT_EQ(GetCurrentTaskRunner().get(), runner.get());
  bool elsewhere = true;
  std::thread other([&] { elsewhere = HasCurrentTaskRunner(); });
  other.join();
  EXPECT_FALSE(elsewhere);
  handle.Remove();
  EXPECT_FALSE(HasCurrentTaskRunner());
  EXPECT_FALSE(HasCurrentOrderedRunner());
  EXPECT_TRUE(runner->HasOneRef());
}

TEST(TaskRunnerHandleTest, TheOrderedRunnerIsTheLoopsWhenThereIsOne) {
  auto ordered = MakeRefCounted<NamedRunner>();
  OrderedRunnerHandle ordered_handle;
  ordered_handle.Install(ordered);
  EXPECT_TRUE(HasCurrentOrderedRunner());
  EXPECT_EQ(GetCurrentOrderedRunner().get(), ordered.get());
  {
    TaskLoop loop(TaskLoop::kTypeDefault);
    EXPECT_EQ(GetCurrentOrderedRunner().get(), loop.task_runner().get());
  }
  EXPECT_EQ(GetCurrentOrderedRunner().get(), ordered.get());
  ordered_handle.Remove();
  EXPECT_EQ(GetCurrentOrderedRunner(), nullptr);
}

// Bound into a task that is never run: when the runner frees it, it posts once more, to the runner
// it names or else to the thread's current one, as a load-event delay token starting its
// document's timer does.
struct PostsWhenFreed {
  TaskRunner* runner;
  int* outcome;  // 1: the post was taken, 0: refused, -1: no runner to post to
  PostsWhenFreed(TaskRunner* target, int* result) : runner(target), outcome(result) {}
  PostsWhenFreed(PostsWhenFreed&& other) noexcept
      : runner(other.runner), outcome(std::exchange(other.outcome, nullptr)) {}
  ~PostsWhenFreed() {
    if (outcome == nullptr) return;
    // A runner being freed is reached through the plain pointer: a new reference would free it
    // twice.
    if (runner != nullptr) {
      *outcome = runner->PostTask(KILN_FROM_HERE, BindOnce([] {})) ? 1 : 0;
      return;
    }
    RefPtr<TaskRunner> current = HasCurrentTaskRunner() ? GetCurrentTaskRunner() : nullptr;
    *outcome = current == nullptr ? -1 : current->PostTask(KILN_FROM_HERE, BindOnce([] {})) ? 1 : 0;
  }
};

void Nothing(const PostsWhenFreed&) {}

TEST(TaskRunnerHandleTest, ARunnerFreedWithTasksQueuedRefusesThePostsTheirReleaseMakes) {
  struct Case {
    const char* runner;
    RefPtr<TaskRunner> (*make)();
  };
  const Case kCases[] = {
      {"manual clock", [] { return RefPtr<TaskRunner>(MakeRefCounted<ManualClockTaskRunner>()); }},
      {"manual", [] { return RefPtr<TaskRunner>(MakeRefCounted<ManualTaskRunner>()); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.runner);
    int outcome = 2;
    RefPtr<TaskRunner> runner = c.make();
    ASSERT_TRUE(runner->PostTask(KILN_FROM_HERE,
                                 BindOnce(&Nothing, PostsWhenFreed(runner.get(), &outcome))));
    runner.Reset();
    EXPECT_EQ(outcome, 0);
  }
}

TEST(TaskRunnerHandleTest, AFreedHandleNoLongerNamesItsRunner) {
  int outcome = 2;
  {
    auto runner = MakeRefCounted<ManualClockTaskRunner>();
    TaskRunnerHandle handle;
    handle.Install(runner);
    ASSERT_TRUE(
        runner->PostTask(KILN_FROM_HERE, BindOnce(&Nothing, PostsWhenFreed(nullptr, &outcome))));
    // The handle goes first, the runner with its queued task after it.
  }
  EXPECT_FALSE(HasCurrentTaskRunner());
  EXPECT_EQ(outcome, -1);
}

TEST(TaskRunnerHandleDeathTest, NoCurrentRunnerIsAProgramError) {
  EXPECT_DEATH(GetCurrentTaskRunner(), "no current task runner");
}

}  // namespace
}  // namespace base
