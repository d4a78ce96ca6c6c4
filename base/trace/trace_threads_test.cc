// Recording from many threads at once, and the per-thread chunk holders of threads with a task
// loop. Run under ThreadSanitizer as well.

#include <latch>
#include <map>
#include <thread>
#include <vector>

#include "base/sync/held_lock.h"
#include "base/tasks/task_loop.h"
#include "base/trace/test/trace_test_support.h"
#include "base/trace/thread_chunk_holder.h"
#include "base/trace/trace_scope.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using TraceThreadsTest = TraceRecorderTest;

TEST_F(TraceThreadsTest, ManyThreadsRecordAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kEventsPerThread = 3000;
  EnableRecording("kiln.threads", FillLargeBuffer);
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  std::vector<int32_t> thread_ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      TaskLoop loop(TaskLoop::kTypeDefault);
      thread_ids[t] = CurrentTraceThreadId();
      start.arrive_and_wait();
      for (int i = 0; i < kEventsPerThread; ++i) {
        KILN_TRACE_SCOPE("kiln.threads", "work");
      }
      // The loop's destruction gives the partly filled chunk back.
    });
  }
  // One more thread without a loop records through the shared chunk meanwhile.
  threads.emplace_back([&] {
    start.arrive_and_wait();
    for (int i = 0; i < kEventsPerThread; ++i) {
      KILN_TRACE_SCOPE("kiln.threads", "shared");
    }
  });
  for (std::thread& thread : threads) thread.join();

  std::map<int32_t, int> counts;
  int shared = 0;
  for (const TraceEvent* event : TakeEvents()) {
    ASSERT_GE(event->duration(), 0);
    if (std::string(event->name()) == "shared") {
      ++shared;
    } else {
      ++counts[event->thread_id()];
    }
  }
  EXPECT_EQ(shared, kEventsPerThread);
  for (int32_t id : thread_ids) EXPECT_EQ(counts[id], kEventsPerThread) << id;
}

TEST_F(TraceThreadsTest, ALoopThreadFillsItsChunkWithoutTheMainLock) {
  EnableRecording("kiln.nolock");
  std::latch has_chunk(1);
  std::latch lock_held(1);
  std::latch recorded(1);
  std::thread thread([&] {
    TaskLoop loop(TaskLoop::kTypeDefault);
    { KILN_TRACE_SCOPE("kiln.nolock", "first"); }
    has_chunk.count_down();
    lock_held.wait();
    // The holder's chunk has room for these: no exchange, so no main lock.
    for (int i = 0; i < 20; ++i) {
      KILN_TRACE_SCOPE("kiln.nolock", "while locked");
    }
    recorded.count_down();
  });
  has_chunk.wait();
  {
    HeldLock held(recorder()->main_lock());
    lock_held.count_down();
    recorded.wait();
  }
  thread.join();
  EXPECT_EQ(TakeEvents().size(), 21u);
}

TEST_F(TraceThreadsTest, DestroyedLoopReturnsItsPartlyFilledChunk) {
  EnableRecording("kiln.partial");
  std::thread thread([] {
    TaskLoop loop(TaskLoop::kTypeDefault);
    for (int i = 0; i < 3; ++i) {
      KILN_TRACE_SCOPE("kiln.partial", "e");
    }
    ThreadChunkHolder* holder = GetTraceRecorder()->CurrentThreadChunkHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->chunk()->used(), 3u);
  });
  thread.join();
  {
    HeldLock held(recorder()->main_lock());
    EXPECT_TRUE(recorder()->loops_with_holders_locked().empty());
  }
  EXPECT_EQ(TakeEvents().size(), 3u);
}

TEST_F(TraceThreadsTest, NewBufferMeansNewChunkHolders) {
  {
    TaskLoop loop(TaskLoop::kTypeDefault);
    EnableRecording("kiln.generation");
    { KILN_TRACE_SCOPE("kiln.generation", "before"); }
    ThreadChunkHolder* before = recorder()->CurrentThreadChunkHolder();
    ASSERT_NE(before, nullptr);
    const uint32_t old_generation = before->generation();
    recorder()->DisableModes();
    EnableRecording("kiln.generation", RingBuffer);
    EXPECT_NE(static_cast<uint32_t>(recorder()->generation()), old_generation);
    { KILN_TRACE_SCOPE("kiln.generation", "after"); }
    ThreadChunkHolder* after = recorder()->CurrentThreadChunkHolder();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->generation(), static_cast<uint32_t>(recorder()->generation()));
  }
  // The old holder's chunk belonged to the replaced buffer and was dropped; the loop's end gave
  // the new one back.
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events[0]->name(), "after");
}

}  // namespace
}  // namespace base
