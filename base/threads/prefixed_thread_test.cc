/*
 * Runs real threads through a delegate that reads its own thread's registered name, and checks
 * naming, ids, joining and detached running. A joined thread's results are read after Join, a
 * detached one's after the delegate's event.
 */
#include "base/threads/prefixed_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "base/threads/thread_name_registry.h"

namespace base {
namespace {

struct NameReader : DelegateThread::Delegate {
  void Run() override {
    ++runs;
    name = std::string(GetThreadNameRegistry()->GetName(OsThread::CurrentId()));
    // Raised last, so a test that waited on it sees `runs` and `name` already written.
    done.Raise();
  }
  int runs = 0;
  std::string name;
  SignalEvent done{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
};

TEST(PrefixedThreadTest, TheThreadIsNamedPrefixSlashIdBeforeStartReturns) {
  NameReader reader;
  DelegateThread thread(&reader, "Reader");
  EXPECT_FALSE(thread.HasStarted());
  EXPECT_EQ(thread.thread_id(), 0u);
  thread.Start();
  EXPECT_TRUE(thread.HasStarted());
  EXPECT_NE(thread.thread_id(), 0u);
  thread.Join();
  EXPECT_EQ(reader.runs, 1);
  EXPECT_EQ(reader.name, "Reader/" + std::to_string(thread.thread_id()));
}

TEST(PrefixedThreadTest, ADetachedThreadRunsItsDelegateToo) {
  NameReader reader;
  DelegateThread thread(&reader, "Detached", ThreadOptions{0, kThreadPriorityNormal, false});
  thread.Start();
  // With no Join to wait in, this event is the only sign that the delegate has run.
  reader.done.WaitForever();
  EXPECT_EQ(reader.runs, 1);
}

TEST(PrefixedThreadDeathTest, ADetachedThreadCannotBeJoined) {
  NameReader reader;
  DelegateThread thread(&reader, "Detached", ThreadOptions{0, kThreadPriorityNormal, false});
  EXPECT_DEATH(thread.Join(), "cannot be joined");
}

}  // namespace
}  // namespace base
