// HostThreadsTest: a fixture with the host threads running (main loop on the test's thread, the
// network thread 6, the service thread 2), for code that hops between the main and the network
// thread.
//
//   OnNetwork([&] { resolver->Resolve(...); });   // runs there, waits for it
//   RunMainUntil([&] { return done; });           // spins the main loop until `done` holds
//
// OnNetwork blocks the test's thread on an event (the main loop does not run meanwhile);
// RunMainUntil runs the main loop and re-checks after each main-thread task posted by
// WakeMain, which code on other threads calls when something changed; Settle runs both until
// the work posted between them is done.

#ifndef APP_TEST_HOST_THREADS_FIXTURE_H_
#define APP_TEST_HOST_THREADS_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

// The hops alone, for fixtures that start the host threads themselves.
class HostThreadHops {
 public:
  static void RunOnThread(int32_t thread, std::function<void()> task) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    runtime_base::PostTaskToThread(thread, KILN_FROM_HERE, base::BindOnce([&] {
                                     task();
                                     done.Raise();
                                   }));
    done.WaitForever();
  }
  static void OnNetwork(std::function<void()> task) {
    RunOnThread(runtime_base::kHostThreadIo, std::move(task));
  }

  // Any thread: lets RunMainUntil check its condition again.
  static void WakeMain() {
    runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                   base::BindOnce([] {
                                     if (current_run_ != nullptr) current_run_->Quit();
                                   }));
  }
  // Main thread: waits until the network thread ran what was posted to it so far and the main
  // thread ran what those tasks posted back (replies, releases of script functions).
  static void Settle() {
    std::atomic<bool> settled{false};
    OnNetwork([&] {
      runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                     base::BindOnce([&] {
                                       settled = true;
                                       WakeMain();
                                     }));
    });
    RunMainUntil([&] { return settled.load(); });
  }

  // Main thread: runs the main loop until `condition` holds (checked after each wake).
  static void RunMainUntil(const std::function<bool()>& condition) {
    while (!condition()) {
      base::LoopRun run;
      current_run_ = &run;
      run.Run();
      current_run_ = nullptr;
    }
  }

 private:
  static inline base::LoopRun* current_run_ = nullptr;
};

class HostThreadsTest : public testing::Test, public HostThreadHops {
 protected:
  void SetUp() override { ASSERT_TRUE(threads_.Start()); }

  runtime_base::HostThreads threads_;
};

}  // namespace app

#endif  // APP_TEST_HOST_THREADS_FIXTURE_H_
