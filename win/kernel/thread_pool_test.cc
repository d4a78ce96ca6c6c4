#include "win/kernel/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win/kernel/synch.h"

namespace win {
namespace {

struct Counter {
  std::atomic<int> count{0};
  int target = 0;
  HANDLE all_started = kNullHandle;
  HANDLE release = kNullHandle;
};

DWORD CountAndSignal(void* context) {
  auto* counter = static_cast<Counter*>(context);
  // Read everything first: once the last item has counted, the counter may be gone.
  const int target = counter->target;
  const HANDLE all_started = counter->all_started;
  const HANDLE release = counter->release;
  if (counter->count.fetch_add(1) + 1 == target) SetEvent(all_started);
  if (release != kNullHandle) WaitForSingleObject(release, kInfinite);
  return 0;
}

TEST(ThreadPoolTest, WorkItemsRunOnce) {
  static Counter counter;  // items may still be returning after the last one counted
  counter.count.store(0);
  counter.target = 100;
  counter.all_started = CreateEventW(nullptr, 1, 0, nullptr);
  for (int i = 0; i < counter.target; ++i) {
    ASSERT_TRUE(QueueUserWorkItem(&CountAndSignal, &counter, kWtExecuteDefault));
  }
  EXPECT_EQ(WaitForSingleObject(counter.all_started, kInfinite), kWaitObject0);
  EXPECT_EQ(counter.count.load(), 100);
  // `all_started` stays open: the last item may still be returning from SetEvent.
  EXPECT_FALSE(QueueUserWorkItem(nullptr, nullptr, 0));
}

// Long-running items that all block until every one of them runs: only possible when each gets a
// thread of its own, past the limit that short items are held to.
TEST(ThreadPoolTest, LongRunningItemsEachGetAThread) {
  static Counter counter;
  counter.count.store(0);
  counter.target = 3 * static_cast<int>(std::thread::hardware_concurrency()) + 8;
  counter.all_started = CreateEventW(nullptr, 1, 0, nullptr);
  counter.release = CreateEventW(nullptr, 1, 0, nullptr);
  for (int i = 0; i < counter.target; ++i) {
    ASSERT_TRUE(QueueUserWorkItem(&CountAndSignal, &counter, kWtExecuteLongFunction));
  }
  EXPECT_EQ(WaitForSingleObject(counter.all_started, kInfinite), kWaitObject0);
  SetEvent(counter.release);
  // Both events stay open: items may still be returning from their calls on them.
}

struct WaitRecord {
  std::atomic<int> calls{0};
  std::atomic<int> timeouts{0};
  std::atomic<bool> finished{false};
  HANDLE called = kNullHandle;
  HANDLE release = kNullHandle;
  WaitHandle self = nullptr;
  BOOL unregister_result = 1;
  DWORD unregister_error = 0;
};

void RecordCall(void* context, unsigned char timed_out) {
  auto* record = static_cast<WaitRecord*>(context);
  record->calls.fetch_add(1);
  if (timed_out) record->timeouts.fetch_add(1);
  SetEvent(record->called);
  if (record->release != kNullHandle) WaitForSingleObject(record->release, kInfinite);
  record->finished.store(true);
}

TEST(ThreadPoolTest, OneShotWaitFiresOnceAndConsumesAnAutomaticEvent) {
  for (DWORD where : {kWtExecuteInWaitThread, kWtExecuteDefault}) {
    SCOPED_TRACE(where);
    WaitRecord record;
    record.called = CreateEventW(nullptr, 0, 0, nullptr);
    HANDLE object = CreateEventW(nullptr, 0, 0, nullptr);
    WaitHandle wait = nullptr;
    ASSERT_TRUE(RegisterWaitForSingleObject(&wait, object, &RecordCall, &record, kInfinite,
                                            where | kWtExecuteOnlyOnce));
    SetEvent(object);
    EXPECT_EQ(WaitForSingleObject(record.called, kInfinite), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(object, 0), kWaitTimeout);  // the wait took the signal
    SetEvent(object);                                         // no second call: the wait is over
    EXPECT_TRUE(UnregisterWaitEx(wait, kInvalidHandleValue));
    EXPECT_EQ(record.calls.load(), 1);
    EXPECT_EQ(record.timeouts.load(), 0);
    EXPECT_EQ(WaitForSingleObject(object, 0), kWaitObject0);
    CloseHandle(object);
    CloseHandle(record.called);
  }
}

TEST(ThreadPoolTest, TimedWaitCallsBackWithTimedOut) {
  WaitRecord record;
  record.called = CreateEventW(nullptr, 0, 0, nullptr);
  HANDLE object = CreateEventW(nullptr, 1, 0, nullptr);
  WaitHandle wait = nullptr;
  ASSERT_TRUE(RegisterWaitForSingleObject(&wait, object, &RecordCall, &record, 1,
                                          kWtExecuteInWaitThread | kWtExecuteOnlyOnce));
  EXPECT_EQ(WaitForSingleObject(record.called, kInfinite), kWaitObject0);
  EXPECT_TRUE(UnregisterWaitEx(wait, kInvalidHandleValue));
  EXPECT_EQ(record.timeouts.load(), 1);
  CloseHandle(object);
  CloseHandle(record.called);
}

TEST(ThreadPoolTest, UnregisterWaitsForARunningCallback) {
  WaitRecord record;
  record.called = CreateEventW(nullptr, 0, 0, nullptr);
  record.release = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE object = CreateEventW(nullptr, 1, 1, nullptr);
  WaitHandle wait = nullptr;
  ASSERT_TRUE(RegisterWaitForSingleObject(&wait, object, &RecordCall, &record, kInfinite,
                                          kWtExecuteInWaitThread | kWtExecuteOnlyOnce));
  ASSERT_EQ(WaitForSingleObject(record.called, kInfinite), kWaitObject0);
  std::thread unregister([&] {
    EXPECT_TRUE(UnregisterWaitEx(wait, kInvalidHandleValue));
    EXPECT_TRUE(record.finished.load());
  });
  SetEvent(record.release);
  unregister.join();
  CloseHandle(object);
  CloseHandle(record.called);
  CloseHandle(record.release);
}

void UnregisterSelf(void* context, unsigned char) {
  auto* record = static_cast<WaitRecord*>(context);
  record->unregister_result = UnregisterWaitEx(record->self, kInvalidHandleValue);
  record->unregister_error = GetLastError();
  SetEvent(record->called);
}

TEST(ThreadPoolTest, UnregisterFromItsOwnCallbackDoesNotBlock) {
  WaitRecord record;
  record.called = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE object = CreateEventW(nullptr, 1, 0, nullptr);
  ASSERT_TRUE(RegisterWaitForSingleObject(&record.self, object, &UnregisterSelf, &record, kInfinite,
                                          kWtExecuteInWaitThread | kWtExecuteOnlyOnce));
  SetEvent(object);  // only now: the callback reads the wait handle stored above
  ASSERT_EQ(WaitForSingleObject(record.called, kInfinite), kWaitObject0);
  EXPECT_FALSE(record.unregister_result);
  EXPECT_EQ(record.unregister_error, kErrorIoPending);
  CloseHandle(object);
  CloseHandle(record.called);
}

TEST(ThreadPoolTest, RegisteringAnInvalidHandleFails) {
  WaitHandle wait = reinterpret_cast<WaitHandle>(1);
  EXPECT_FALSE(RegisterWaitForSingleObject(&wait, kNullHandle, &RecordCall, nullptr, kInfinite,
                                           kWtExecuteOnlyOnce));
  EXPECT_EQ(wait, nullptr);
  HANDLE closed = CreateEventW(nullptr, 1, 0, nullptr);
  CloseHandle(closed);
  EXPECT_FALSE(RegisterWaitForSingleObject(&wait, closed, &RecordCall, nullptr, kInfinite,
                                           kWtExecuteOnlyOnce));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
  EXPECT_FALSE(UnregisterWaitEx(nullptr, kInvalidHandleValue));
}

}  // namespace
}  // namespace win
