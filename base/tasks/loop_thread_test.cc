/*
 * These tests drive LoopThread through launch, posting, shutdown and relaunch, and check what ran,
 * in which order and on which thread. Tasks and hooks write through plain pointers into the test's
 * own variables without a lock, so the results are read after Shutdown has waited for the thread.
 * The detached case synchronizes with two events instead, because its Shutdown does not wait.
 */
#include "base/tasks/loop_thread.h"

#include <atomic>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/threads/signal_event.h"
#include "gtest/gtest.h"
#include "win/com/com.h"

namespace base {
namespace {

// Records what runs on the thread, in order.
class RecordingThread : public LoopThread {
 public:
  explicit RecordingThread(std::vector<std::string>* log) : LoopThread("Recording"), log_(log) {}
  // Stops the thread while this class is still whole: AfterLoop is an override that writes
  // clean_exit and the log, and neither the override nor the members remain once the base
  // destructor runs.
  ~RecordingThread() override { Shutdown(); }

  uint32_t before_loop_thread = 0;
  bool clean_exit = false;

 protected:
  void BeforeLoop() override {
    before_loop_thread = OsThread::CurrentId();
    log_->push_back("before");
  }
  void AfterLoop() override {
    clean_exit = LoopExitedCleanly();
    log_->push_back("after");
  }

 private:
  // Not owned; the log must be declared before the thread so that it outlives it.
  std::vector<std::string>* log_;
};

void Append(std::vector<std::string>* log, std::string entry) { log->push_back(std::move(entry)); }

TEST(LoopThreadTest, ShutdownOfAThreadNeverLaunchedReturnsAtOnce) {
  LoopThread thread("Never");
  EXPECT_EQ(thread.Runner(), nullptr);
  EXPECT_FALSE(thread.IsActive());
  thread.Shutdown();
  thread.RequestShutdown();
}

TEST(LoopThreadTest, RunsPostedTasksBeforeStoppingAndCanBeLaunchedAgain) {
  std::vector<std::string> log;
  RecordingThread thread(&log);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Without this, the second round would compare ten entries with the expected five.
    log.clear();
    ASSERT_TRUE(thread.Launch());
    EXPECT_TRUE(thread.IsActive());
    // This reference is held past Shutdown, when Runner() gives null, for the late post below.
    RefPtr<TaskRunner> runner = thread.Runner();
    ASSERT_NE(runner, nullptr);
    for (const char* entry : {"one", "two", "three"}) {
      EXPECT_TRUE(runner->PostTask(KILN_FROM_HERE, BindOnce(&Append, &log, std::string(entry))));
    }
    const uint32_t id = thread.WaitForThreadId();
    thread.Shutdown();
    EXPECT_FALSE(thread.IsActive());
    EXPECT_EQ(thread.Runner(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "one", "two", "three", "after"}));
    EXPECT_EQ(thread.before_loop_thread, id);
    EXPECT_NE(id, OsThread::CurrentId());
    EXPECT_TRUE(thread.clean_exit);
    // The loop is gone: its old runner refuses.
    EXPECT_FALSE(runner->PostTask(KILN_FROM_HERE, BindOnce(&Append, &log, std::string("late"))));
  }
}

// Parks the thread inside a task: `entered` tells the test that the task has begun, `release` lets
// it return.
void BlockOn(SignalEvent* entered, SignalEvent* release) {
  entered->Raise();
  release->WaitForever();
}

// A detached thread's Shutdown only asks; destroying the object then waits for the thread, which
// is still using it.
TEST(LoopThreadTest, DestroyingADetachedThreadStillInItsLoopWaitsForIt) {
  SignalEvent entered(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent release(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  auto* thread = new LoopThread("Detached");
  LoopThreadOptions options;
  options.joinable = false;
  ASSERT_TRUE(thread->LaunchWith(options));
  RefPtr<TaskRunner> runner = thread->Runner();
  runner->PostTask(KILN_FROM_HERE, BindOnce(&BlockOn, &entered, &release));
  // Makes sure the task already occupies the loop; otherwise Shutdown could take effect before it
  // began, and nothing would be blocked.
  entered.WaitForever();
  thread->Shutdown();  // would never return if it waited for the blocked thread
  EXPECT_TRUE(thread->IsActive());
  // Must come before the delete: the destructor waits for a thread that is itself waiting for this
  // event.
  release.Raise();
  delete thread;
  // The loop is gone once the destructor returned.
  EXPECT_FALSE(runner->PostTask(KILN_FROM_HERE, BindOnce(&BlockOn, &entered, &release)));
}

// Has to run as a task, since the current loop and the apartment belong to the calling thread.
void NoteLoopKind(bool* ui, int* apartment) {
  *ui = GetCurrentTaskLoop()->IsType(TaskLoop::kTypeUi);
  *apartment = win::CurrentApartmentKind();
}

TEST(LoopThreadTest, SingleThreadedApartmentRunsAUserInterfaceLoop) {
  struct Case {
    LoopThread::ComMode mode;
    bool ui;
    // -1 is the expected answer for a thread that entered no apartment.
    int apartment;
  };
  const Case cases[] = {
      {LoopThread::kComNone, false, -1},
      {LoopThread::kComSingleThreaded, true, static_cast<int>(win::kCoinitApartmentThreaded)},
      {LoopThread::kComMultiThreaded, false, static_cast<int>(win::kCoinitMultithreaded)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    LoopThread thread("Com");
    thread.SetComMode(c.mode);
    ASSERT_TRUE(thread.Launch());
    // Starts as the opposite of the expected value, and the apartment as -2 rather than -1, so a
    // task that never ran fails the checks.
    bool ui = !c.ui;
    int apartment = -2;
    thread.Runner()->PostTask(KILN_FROM_HERE, BindOnce(&NoteLoopKind, &ui, &apartment));
    thread.Shutdown();
    EXPECT_EQ(ui, c.ui);
    EXPECT_EQ(apartment, c.apartment);
  }
}

TEST(LoopThreadTest, AnAdoptedLoopIsOnlyForgottenAtShutdown) {
  // Declared first, so the loop is still alive when the thread object that adopted it is
  // destroyed.
  TaskLoop loop(TaskLoop::kTypeDefault);
  LoopThread thread("Adopting");
  thread.AdoptExternalLoop(&loop);
  EXPECT_TRUE(thread.IsActive());
  EXPECT_EQ(thread.Runner(), loop.task_runner());
  thread.Shutdown();
  EXPECT_FALSE(thread.IsActive());
  EXPECT_EQ(thread.Runner(), nullptr);
}

}  // namespace
}  // namespace base
