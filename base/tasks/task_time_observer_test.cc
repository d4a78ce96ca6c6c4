#include "base/tasks/task_time_observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"

namespace base {
namespace {

// Writes down what it is told; may act on itself or another observer from inside a call.
class RecordingObserver : public TaskTimeObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~RecordingObserver() override { RemoveTaskTimeObserver(this); }

  void WillProcessTask(double start) override {
    log_->push_back(name_ + " will");
    starts.push_back(start);
    if (on_will) on_will();
  }
  void DidProcessTask(double start, double end) override {
    log_->push_back(name_ + " did");
    EXPECT_GE(end, start);
    if (!starts.empty()) {
      EXPECT_EQ(start, starts.back());
    }
    if (on_did) on_did();
  }

  std::vector<double> starts;
  std::function<void()> on_will;
  std::function<void()> on_did;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// The observers of the thread see the outermost tasks of its loop, a nested run's tasks inside
// the task that ran it; they may leave and join while they are told.
TEST(TaskTimeObserverTest, TellsTheOutermostTasksOfTheThread) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  std::vector<std::string> log;
  RecordingObserver first(&log, "first"), second(&log, "second");
  AddTaskTimeObserver(&first);
  AddTaskTimeObserver(&first);  // once only
  EXPECT_TRUE(HasTaskTimeObserver(&first));
  EXPECT_FALSE(HasTaskTimeObserver(&second));

  RefPtr<TaskRunner> runner = loop.task_runner();
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                     log.push_back("outer task");
                     LoopRun nested;
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                        log.push_back("nested task");
                                        nested.Quit();
                                      }));
                     loop.AllowTasksInNestedRuns(true);
                     nested.Run();
                   }));
  {
    LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  EXPECT_EQ(log,
            (std::vector<std::string>{"first will", "outer task", "nested task", "first did"}));

  // One observer adds another and removes itself as the task starts: the newcomer hears of the
  // end, the one that left of nothing more.
  log.clear();
  first.on_will = [&] {
    AddTaskTimeObserver(&second);
    RemoveTaskTimeObserver(&first);
  };
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] { log.push_back("task"); }));
  {
    LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first will", "second will", "task", "second did"}));
  EXPECT_FALSE(HasTaskTimeObserver(&first));

  // The last one gone, tasks run untimed.
  RemoveTaskTimeObserver(&second);
  log.clear();
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] { log.push_back("task"); }));
  {
    LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"task"}));
}

}  // namespace
}  // namespace base
