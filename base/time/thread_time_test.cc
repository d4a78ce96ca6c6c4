/*
 * Checks that the thread clock advances with work and that one thread can read another's; the
 * comparisons rest on ordering, since exact processor times vary from run to run.
 */
#include "base/time/thread_time.h"

#include <semaphore>
#include <thread>

#include <gtest/gtest.h>

namespace base {
namespace {

// Burns processor time until the thread clock has moved.
ThreadTime SpinUntilAfter(ThreadTime start) {
  ThreadTime now = ThreadTime::Now();
  while (now == start) now = ThreadTime::Now();
  return now;
}

TEST(ThreadTimeTest, AdvancesWithTheThreadsOwnWork) {
  ASSERT_TRUE(ThreadTime::IsSupported());
  ThreadTime start = ThreadTime::Now();
  ThreadTime later = SpinUntilAfter(start);
  EXPECT_GT(later, start);
  EXPECT_GT((later - start).ToMicroseconds(), 0);
}

TEST(ThreadTimeTest, ReadsAnotherThreadsClock) {
  std::binary_semaphore worked(0), done(0);
  ThreadTime worker_time;
  std::thread worker([&] {
    worker_time = SpinUntilAfter(ThreadTime::Now());
    worked.release();
    // Keeps the worker alive until its clock has been read, because ForThread gives 0 for an ended
    // thread.
    done.acquire();
  });
  // Also makes the worker's write to worker_time visible here.
  worked.acquire();
  ThreadTime seen = ThreadTime::ForThread(worker.native_handle());
  EXPECT_GE(seen, worker_time);
  done.release();
  worker.join();
}

}  // namespace
}  // namespace base
