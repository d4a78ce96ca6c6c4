#include "runtime_base/threads/main_thread_deletion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

// Notes the thread its destructor ran on.
class Noted final : public base::RefCountedObject {
 public:
  explicit Noted(std::atomic<std::thread::id>* deleted_on) : deleted_on_(deleted_on) {}

 private:
  ~Noted() override { deleted_on_->store(std::this_thread::get_id()); }
  void OnLastRelease() const override {
    DeleteOnMainThread(base::BindOnce([](const Noted* noted) { delete noted; }, this));
  }
  std::atomic<std::thread::id>* deleted_on_;
};

// Runs the main loop until every task posted to it so far has run.
void RunPostedMainTasks() {
  base::LoopRun run;
  ASSERT_TRUE(PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, run.QuitCallback()));
  run.Run();
}

TEST(DeleteOnMainThreadTest, AnotherThreadsReleaseDeletesLaterOnTheMainThread) {
  HostThreads threads;
  ASSERT_TRUE(threads.Start());
  std::atomic<std::thread::id> deleted_on;
  base::RefPtr<Noted> noted = base::MakeRefCounted<Noted>(&deleted_on);

  // The main thread waits without running its loop while the service thread drops the last
  // reference, so the posted deletion cannot have run when the service thread looks.
  std::promise<std::thread::id> seen_there;
  PostTaskToThread(kHostThreadService, KILN_FROM_HERE,
                   base::BindOnce(
                       [](base::RefPtr<Noted> last, std::atomic<std::thread::id>* deleted,
                          std::promise<std::thread::id>* seen) {
                         last.Reset();
                         seen->set_value(deleted->load());
                       },
                       std::move(noted), &deleted_on, &seen_there));
  EXPECT_EQ(seen_there.get_future().get(), std::thread::id());
  EXPECT_EQ(deleted_on.load(), std::thread::id());

  RunPostedMainTasks();
  EXPECT_EQ(deleted_on.load(), std::this_thread::get_id());
}

TEST(DeleteOnMainThreadTest, TheMainThreadsReleaseDeletesAtOnce) {
  HostThreads threads;
  ASSERT_TRUE(threads.Start());
  std::atomic<std::thread::id> deleted_on;
  base::MakeRefCounted<Noted>(&deleted_on).Reset();
  EXPECT_EQ(deleted_on.load(), std::this_thread::get_id());
}

TEST(DeleteOnMainThreadTest, WithoutAMainThreadTheCallerDeletes) {
  std::atomic<std::thread::id> deleted_on;
  std::thread other([&] { base::MakeRefCounted<Noted>(&deleted_on).Reset(); });
  const std::thread::id other_id = other.get_id();
  other.join();
  EXPECT_EQ(deleted_on.load(), other_id);
}

}  // namespace
}  // namespace runtime_base
