#include "base/tasks/level_listener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/thread_with_loop.h"

namespace base {
namespace {

TEST(LevelListenerTest, SyncCallbacksRunBeforeNotifyReturnsAndAsyncOnesLaterOnTheirSequence) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  std::vector<std::string> events;
  LevelListener both(
      BindRepeating([&](int32_t level) { events.push_back("async " + std::to_string(level)); }),
      BindRepeating([&](int32_t level) { events.push_back("sync " + std::to_string(level)); }));
  std::thread notifier([] { NotifyLevel(2); });
  notifier.join();
  // The sync callback ran on the notifying thread (joined above), the async one waits for us.
  EXPECT_EQ(events, std::vector<std::string>{"sync 2"});
  RunLoopUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"sync 2", "async 2"}));
}

TEST(LevelListenerTest, AnAsyncOnlyListenerIsNotInTheSyncWalk) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  int async_calls = 0;
  LevelListener listener(BindRepeating([&](int32_t) { ++async_calls; }));
  NotifyLevel(1);  // would trap on an empty sync callback if the listener were walked
  RunLoopUntilIdle();
  EXPECT_EQ(async_calls, 1);
}

TEST(LevelListenerTest, AListenerDestroyedBeforeItsNotificationRunsGetsNothing) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  int calls = 0;
  auto listener = std::make_unique<LevelListener>(BindRepeating([&](int32_t) { ++calls; }));
  NotifyLevel(3);
  listener.reset();
  RunLoopUntilIdle();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace base
