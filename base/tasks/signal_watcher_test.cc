/*
 * Drives real system waits against a runner that holds posted tasks until the test asks for them.
 * This splits a signal into two steps, the post from the system's thread and the delivery on the
 * test thread, so a test can cancel or destroy the watcher between them.
 */
#include "base/tasks/signal_watcher.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/threads/signal_event.h"

namespace base {
namespace {

// The watching thread's runner: keeps what is posted, so the test decides when it runs.
class HeldTaskRunner final : public TaskRunner {
 public:
  bool PostTaskAfter(const CodeLocation&, BoundCallback task, Duration) override {
    {
      // The system's wait thread posts here while the test thread takes tasks out in RunNext, so
      // the list needs the lock.
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    posted.Raise();
    return true;
  }
  bool IsCurrentSequence() const override { return true; }
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

  // Waits for one posted task and runs it.
  void RunNext() {
    // The event resets itself when a wait succeeds, so one wait matches one post. Two posts before
    // a wait would leave a single signal; the tests here have at most one task pending.
    posted.WaitForever();
    BoundCallback task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task = std::move(tasks_.front());
      tasks_.erase(tasks_.begin());
    }
    // Runs outside the lock, so that a task may post to this runner without deadlocking.
    task.RunOnce();
  }

  SignalEvent posted{SignalEvent::kAutomaticReset, SignalEvent::kNotSignaled};

 private:
  ~HeldTaskRunner() override = default;
  std::mutex mutex_;
  std::vector<BoundCallback> tasks_;
};

class RecordingClient : public SignalWatcherClient {
 public:
  explicit RecordingClient(SignalWatcher* watcher) : watcher_(watcher) {}
  void OnSignalled(win::HANDLE object) override {
    signalled.push_back(object);
    armed_inside = watcher_->IsArmed();
  }
  std::vector<win::HANDLE> signalled;
  // Starts as true so that a false value proves OnSignalled ran and found the watcher already
  // cleared.
  bool armed_inside = true;

 private:
  SignalWatcher* watcher_;
};

class SignalWatcherTest : public testing::Test {
 protected:
  // WatchOnce fails on a thread without a current ordered runner, so one is installed before each
  // test.
  void SetUp() override { handle_.Install(runner_); }
  void TearDown() override { handle_.Remove(); }

  RefPtr<HeldTaskRunner> runner_ = MakeRefCounted<HeldTaskRunner>();
  OrderedRunnerHandle handle_;
  SignalEvent event_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
};

TEST_F(SignalWatcherTest, SignalIsDeliveredOnceOnTheWatchingThread) {
  SignalWatcher watcher;
  RecordingClient client(&watcher);
  ASSERT_TRUE(watcher.WatchOnce(event_.handle(), &client));
  EXPECT_TRUE(watcher.IsArmed());
  event_.Raise();
  runner_->RunNext();
  ASSERT_EQ(client.signalled.size(), 1u);
  EXPECT_EQ(client.signalled[0], event_.handle());
  EXPECT_FALSE(client.armed_inside);
  EXPECT_FALSE(watcher.IsArmed());
  // The watcher can watch again.
  event_.Clear();
  // The manual-reset event had to be cleared first; left signalled, it would complete this second
  // wait at once.
  ASSERT_TRUE(watcher.WatchOnce(event_.handle(), &client));
  event_.Raise();
  runner_->RunNext();
  EXPECT_EQ(client.signalled.size(), 2u);
}

TEST_F(SignalWatcherTest, TaskArrivingAfterDestructionDoesNothing) {
  // The null watcher is never dereferenced, because OnSignalled must not run in this test.
  RecordingClient client(nullptr);
  auto watcher = std::make_unique<SignalWatcher>();
  ASSERT_TRUE(watcher->WatchOnce(event_.handle(), &client));
  event_.Raise();
  // Proves the task was posted before the watcher is destroyed. The wait uses up the signal, hence
  // the second Raise.
  runner_->posted.WaitForever();
  runner_->posted.Raise();  // leave it for RunNext
  watcher.reset();
  runner_->RunNext();
  EXPECT_TRUE(client.signalled.empty());
}

TEST_F(SignalWatcherTest, CancelAndInvalidHandles) {
  SignalWatcher watcher;
  RecordingClient client(&watcher);
  EXPECT_FALSE(watcher.Cancel());  // not watching
  EXPECT_FALSE(watcher.WatchOnce(win::kInvalidHandleValue, &client));
  EXPECT_FALSE(watcher.IsArmed());
  ASSERT_TRUE(watcher.WatchOnce(event_.handle(), &client));
  EXPECT_TRUE(watcher.Cancel());
  EXPECT_FALSE(watcher.IsArmed());
  EXPECT_FALSE(watcher.Cancel());
  // A signal after the cancel is not watched any more.
  event_.Raise();
  // Nothing should arrive, so the wait has to be bounded.
  EXPECT_FALSE(runner_->posted.WaitFor(Duration::FromMilliseconds(20)));
  EXPECT_TRUE(client.signalled.empty());
}

}  // namespace
}  // namespace base
