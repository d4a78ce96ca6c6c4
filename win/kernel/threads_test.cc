#include "win/kernel/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>

#include "win/kernel/internal/stack_reservation.h"
#include "win/kernel/synch.h"

namespace win {
namespace {

std::atomic<bool> g_thread_local_destroyed{false};

struct MarksDestruction {
  ~MarksDestruction() { g_thread_local_destroyed.store(true); }
};

DWORD UsesThreadLocal(void* parameter) {
  thread_local MarksDestruction marker;
  (void)marker;
  *static_cast<DWORD*>(parameter) = GetCurrentThreadId();
  return 0;
}

TEST(ThreadsTest, WaitOnHandleMeansTheThreadHasEnded) {
  DWORD seen_id = 0;
  DWORD reported_id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &UsesThreadLocal, &seen_id, 0, &reported_id);
  ASSERT_GT(thread, 0);
  EXPECT_EQ(WaitForSingleObject(thread, kInfinite), kWaitObject0);
  // Thread-local destructors ran before the wait returned.
  EXPECT_TRUE(g_thread_local_destroyed.load());
  EXPECT_EQ(seen_id, reported_id);
  EXPECT_EQ(GetThreadId(thread), reported_id);
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(kNullHandle), 0u);
  EXPECT_NE(reported_id, GetCurrentThreadId());
  // A reaped thread stays signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 0), kWaitObject0);
  EXPECT_TRUE(CloseHandle(thread));
}

// (The reservation itself is not observable from a thread: the system reuses cached stacks of
// threads that ended, which may be larger.)
TEST(ThreadsTest, StackSizeIsAReservationOnlyWithTheFlag) {
  struct Case {
    std::size_t size;
    DWORD flags;
    std::size_t expected;
  } cases[] = {
      {0, 0, kDefaultStackReservation},
      {0, kStackSizeParamIsAReservation, kDefaultStackReservation},
      {256 * 1024, kStackSizeParamIsAReservation, 256 * 1024},
      {256 * 1024, 0, kDefaultStackReservation},
      {3 * 1024 * 1024 / 2, 0, 2 * kDefaultStackReservation},
      {1, kStackSizeParamIsAReservation, PTHREAD_STACK_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(internal::StackReservationFor(c.size, c.flags), c.expected);
  }
  EXPECT_EQ(CreateThread(nullptr, 0, &UsesThreadLocal, nullptr, 0x4 /* suspended */, nullptr),
            kNullHandle);
}

struct SelfHandle {
  HANDLE own = kNullHandle;
  int priority_before = 0;
  int priority_after = 0;
  BOOL bad_priority = 1;
  char name[32] = {};
};

DWORD DuplicatesItself(void* parameter) {
  auto* self = static_cast<SelfHandle*>(parameter);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self->own, 0, 0,
                  kDuplicateSameAccess);
  self->priority_before = GetThreadPriority(GetCurrentThread());
  SetThreadPriority(GetCurrentThread(), kThreadPriorityLowest);
  self->priority_after = GetThreadPriority(GetCurrentThread());
  self->bad_priority = SetThreadPriority(GetCurrentThread(), kThreadPriorityErrorReturn);
  SetThreadDescription(GetCurrentThread(), u"worker/12345678901234");
  pthread_getname_np(pthread_self(), self->name, sizeof(self->name));
  return 0;
}

TEST(ThreadsTest, ThreadDuplicatesItsOwnHandleAndSetsItsPriorityAndName) {
  SelfHandle self;
  HANDLE thread = CreateThread(nullptr, 0, &DuplicatesItself, &self, 0, nullptr);
  WaitForSingleObject(thread, kInfinite);
  CloseHandle(thread);
  ASSERT_GT(self.own, 0);
  // The duplicate names the same, now ended, thread.
  EXPECT_EQ(WaitForSingleObject(self.own, 0), kWaitObject0);
  CloseHandle(self.own);
  EXPECT_EQ(self.priority_before, kThreadPriorityNormal);
  EXPECT_EQ(self.priority_after, kThreadPriorityLowest);
  EXPECT_FALSE(self.bad_priority);
  EXPECT_STREQ(self.name, "worker/12345678");
}

DWORD WaitsForEvent(void* parameter) {
  WaitForSingleObject(*static_cast<HANDLE*>(parameter), kInfinite);
  return 0;
}

TEST(ThreadsTest, TimedWaitOnRunningThreadTimesOut) {
  HANDLE go = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, &WaitsForEvent, &go, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 1), kWaitTimeout);
  SetEvent(go);
  HANDLE both[] = {go, thread};
  EXPECT_EQ(WaitForMultipleObjects(2, both, 0, kInfinite), kWaitObject0);  // lowest index
  EXPECT_EQ(WaitForSingleObject(thread, kInfinite), kWaitObject0);
  CloseHandle(thread);
  CloseHandle(go);
}

}  // namespace
}  // namespace win
