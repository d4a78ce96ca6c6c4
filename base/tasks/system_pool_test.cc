/*
 * Runs small probes on the system pool and on loop threads and compares what they saw: the worker
 * markers, the thread ids and the thread a reply lands on. Results travel through plain fields,
 * and an event raised last tells the test thread that they can be read.
 */
#include "base/tasks/system_pool.h"

#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/signal_event.h"
#include "gtest/gtest.h"

namespace base {
namespace {

struct Observed {
  SignalEvent done{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  bool on_pool = false;
  bool work_item_marked = false;
  uint32_t thread = 0;
};

// Must run as the posted task, since the slots and the thread id belong to the calling thread.
void Observe(Observed* observed, TaskRunner* runner) {
  observed->on_pool = runner->IsCurrentSequence();
  observed->work_item_marked = GetOsPoolWorkItemSlot()->Get() != nullptr;
  observed->thread = OsThread::CurrentId();
  // Raised last: the waiting test reads the fields as soon as it wakes.
  observed->done.Raise();
}

TEST(SystemPoolTest, RunnersForwardToThePoolAndIgnoreTheDelay) {
  for (bool long_running : {false, true}) {
    SCOPED_TRACE(long_running);
    RefPtr<TaskRunner> runner = GetPoolTaskRunner(long_running);
    // Each flag value maps to one process-wide runner, so repeated calls give the same pointer and
    // the other flag a different one.
    EXPECT_EQ(runner, GetPoolTaskRunner(long_running));
    EXPECT_NE(runner, GetPoolTaskRunner(!long_running));
    EXPECT_FALSE(runner->IsCurrentSequence());
    Observed observed;
    // A delay of an hour: the wait below would never end if it were honoured.
    ASSERT_TRUE(runner->PostTaskAfter(KILN_FROM_HERE, BindOnce(&Observe, &observed, runner.get()),
                                      Duration::FromSeconds(3600)));
    observed.done.WaitForever();
    EXPECT_TRUE(observed.on_pool);
    EXPECT_TRUE(observed.work_item_marked);
    EXPECT_NE(observed.thread, OsThread::CurrentId());
    EXPECT_EQ(GetOsPoolWorkItemSlot()->Get(), nullptr);
  }
}

// A loop thread runs tasks too but has no worker marker, so the pool's runner must not claim it.
TEST(SystemPoolTest, NotTheCurrentSequenceOnALoopThread) {
  ThreadWithLoop other;
  Observed observed;
  RefPtr<TaskRunner> pool = GetPoolTaskRunner(false);
  other.runner()->PostTask(KILN_FROM_HERE, BindOnce(&Observe, &observed, pool.get()));
  observed.done.WaitForever();
  EXPECT_FALSE(observed.on_pool);
  EXPECT_FALSE(observed.work_item_marked);
}

void NoteThread(uint32_t* thread) { *thread = OsThread::CurrentId(); }

// Has to run on a loop thread, because the reply goes to the runner of the thread that makes this
// call.
void PostWithReplyFromLoop(uint32_t* work_thread, uint32_t* reply_thread, SignalEvent* done) {
  EXPECT_TRUE(PostToPoolWithReply(KILN_FROM_HERE, BindOnce(&NoteThread, work_thread),
                                  BindOnce(
                                      [](uint32_t* reply_thread, SignalEvent* done) {
                                        *reply_thread = OsThread::CurrentId();
                                        done->Raise();
                                      },
                                      reply_thread, done),
                                  true));
}

TEST(SystemPoolTest, ReplyComesBackToThePostingThread) {
  ThreadWithLoop origin;
  uint32_t work_thread = 0;
  uint32_t reply_thread = 0;
  SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  origin.runner()->PostTask(KILN_FROM_HERE,
                            BindOnce(&PostWithReplyFromLoop, &work_thread, &reply_thread, &done));
  // The reply raises the event and runs after the work, so both ids are written by now.
  done.WaitForever();
  EXPECT_EQ(reply_thread, origin.thread_id());
  EXPECT_NE(work_thread, origin.thread_id());
  // Zero is the initial value; without this check, work that never ran would still pass the
  // comparison above.
  EXPECT_NE(work_thread, 0u);
}

TEST(SystemPoolDeathTest, AnEmptyTaskIsATrap) {
  // The check comes before anything is allocated or queued, and the pattern matches part of its
  // message.
  EXPECT_DEATH(PostToOsThreadPool(KILN_FROM_HERE, BoundCallback(), false), "empty task");
}

}  // namespace
}  // namespace base
