#include "app/api/binding/main_thread_deletion.h"

#include <atomic>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "base/tasks/task_loop.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::IsOnHostThread;
using runtime_base::kHostThreadIo;
using runtime_base::kHostThreadMain;
using runtime_base::PostTaskToThread;

// Records the thread it was deleted on.
struct Doomed {
  explicit Doomed(std::atomic<int>* deleted_on) : deleted_on(deleted_on) {}
  ~Doomed() {
    deleted_on->store(IsOnHostThread(kHostThreadMain) ? 0 : IsOnHostThread(kHostThreadIo) ? 6 : -1);
  }
  std::atomic<int>* deleted_on;
};

TEST(DeleteOnMainThreadTest, DeletesOnTheMainThreadFromAnyThread) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());

  // On thread 0 the deletion happens before the call returns: nothing is posted.
  std::atomic<int> deleted_on{-2};
  DeleteOnMainThread(std::make_unique<Doomed>(&deleted_on));
  EXPECT_EQ(deleted_on.load(), 0);

  // From thread 6 it arrives later on thread 0, after the posting task has returned. Thread 0
  // waits for that task to finish before it runs its loop, so the deletion cannot overtake it.
  std::atomic<int> from_io{-2};
  std::atomic<bool> posted_before_deletion{false};
  std::promise<void> posted;
  base::LoopRun run;
  ASSERT_TRUE(PostTaskToThread(kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                                 DeleteOnMainThread(std::make_unique<Doomed>(&from_io));
                                 posted_before_deletion = from_io.load() == -2;
                                 PostTaskToThread(kHostThreadMain, KILN_FROM_HERE,
                                                  base::BindOnce([&run] { run.Quit(); }));
                                 posted.set_value();
                               })));
  posted.get_future().wait();
  run.Run();
  EXPECT_TRUE(posted_before_deletion.load());
  EXPECT_EQ(from_io.load(), 0);
}

}  // namespace
}  // namespace app
