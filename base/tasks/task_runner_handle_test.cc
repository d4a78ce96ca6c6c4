#include "base/tasks/task_runner_handle.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/tasks/task_loop.h"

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

TEST(TaskRunnerHandleDeathTest, NoCurrentRunnerIsAProgramError) {
  EXPECT_DEATH(GetCurrentTaskRunner(), "no current task runner");
}

}  // namespace
}  // namespace base
