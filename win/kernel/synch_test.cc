#include "win/kernel/synch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace win {
namespace {

TEST(SynchTest, UsageExample) {
  HANDLE done = CreateEventW(nullptr, 0, 0, nullptr);
  ASSERT_GT(done, 0);
  std::thread signaller([done] { SetEvent(done); });
  EXPECT_EQ(WaitForSingleObject(done, kInfinite), kWaitObject0);
  signaller.join();
  EXPECT_TRUE(CloseHandle(done));
}

TEST(SynchTest, ResetPolicies) {
  struct Case {
    const char* name;
    BOOL manual;
    BOOL initial;
    DWORD first, second;
  } cases[] = {
      {"manual signalled passes every wait", 1, 1, kWaitObject0, kWaitObject0},
      {"auto signalled passes one wait", 0, 1, kWaitObject0, kWaitTimeout},
      {"manual unsignalled", 1, 0, kWaitTimeout, kWaitTimeout},
      {"auto unsignalled", 0, 0, kWaitTimeout, kWaitTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE event = CreateEventW(nullptr, c.manual, c.initial, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(SetEvent(event));  // a second signal does not stack
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.manual ? kWaitObject0 : kWaitTimeout);
    CloseHandle(event);
  }
}

TEST(SynchTest, TimedWaitTimesOut) {
  HANDLE event = CreateEventW(nullptr, 1, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 5), kWaitTimeout);
  CloseHandle(event);
}

TEST(SynchTest, FailedWaits) {
  EXPECT_EQ(WaitForSingleObject(kNullHandle, 0), kWaitFailed);
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
  EXPECT_EQ(WaitForSingleObject(kInvalidHandleValue, 0), kWaitFailed);
  HANDLE event = CreateEventW(nullptr, 1, 1, nullptr);
  CloseHandle(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitFailed);  // closed: never "signalled"
  EXPECT_FALSE(SetEvent(event));
  EXPECT_FALSE(CloseHandle(event));
  // Named events are opened only when some process holds one (win/kernel/named_event_test.cc).
  EXPECT_EQ(OpenEventW(kSynchronize, 0, u"kiln-synch-test-no-such-event"), kNullHandle);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_EQ(OpenEventW(kSynchronize, 0, u""), kNullHandle);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST(SynchTest, WaitForAnyGivesLowestSignalledIndex) {
  HANDLE events[3];
  for (HANDLE& e : events) e = CreateEventW(nullptr, 1, 0, nullptr);
  SetEvent(events[2]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, 0, kInfinite), kWaitObject0 + 1);
  ResetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, 0, 0), kWaitObject0 + 2);
  ResetEvent(events[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, 0, 1), kWaitTimeout);
  EXPECT_EQ(WaitForMultipleObjects(3, events, 1, 0), kWaitFailed);  // wait-all unsupported
  for (HANDLE e : events) CloseHandle(e);
}

TEST(SynchTest, WaitForAnyTakesAtMostSixtyFourObjects) {
  std::vector<HANDLE> events(kMaximumWaitObjects + 1);
  for (HANDLE& e : events) e = CreateEventW(nullptr, 1, 0, nullptr);
  SetEvent(events[63]);
  EXPECT_EQ(WaitForMultipleObjects(64, events.data(), 0, 0), kWaitObject0 + 63);
  EXPECT_EQ(WaitForMultipleObjects(65, events.data(), 0, 0), kWaitFailed);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  for (HANDLE e : events) CloseHandle(e);
}

TEST(SynchTest, WaitOnPlainDescriptorMeansReadable) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(WaitForSingleObject(fds[0], 0), kWaitTimeout);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(WaitForSingleObject(fds[0], 0), kWaitObject0);
  CloseHandle(fds[0]);
  CloseHandle(fds[1]);
}

// One signal of an automatic event releases exactly one of several waiters.
TEST(SynchTest, AutoResetReleasesOneWaiterPerSignal) {
  constexpr int kWaiters = 4;
  HANDLE event = CreateEventW(nullptr, 0, 0, nullptr);
  HANDLE released = CreateEventW(nullptr, 0, 0, nullptr);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      EXPECT_EQ(WaitForSingleObject(event, kInfinite), kWaitObject0);
      passed.fetch_add(1);
      SetEvent(released);
    });
  }
  for (int i = 1; i <= kWaiters; ++i) {
    SetEvent(event);
    ASSERT_EQ(WaitForSingleObject(released, kInfinite), kWaitObject0);
    EXPECT_EQ(passed.load(), i);
  }
  for (std::thread& t : waiters) t.join();
  CloseHandle(event);
  CloseHandle(released);
}

TEST(SynchTest, DuplicateSharesTheEvent) {
  HANDLE event = CreateEventW(nullptr, 0, 0, nullptr);
  HANDLE copy = kNullHandle;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, 0,
                              kDuplicateSameAccess));
  EXPECT_NE(copy, event);
  EXPECT_TRUE(SetEvent(copy));
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
  EXPECT_EQ(WaitForSingleObject(copy, 0), kWaitTimeout);  // the automatic reset is shared too
  CloseHandle(event);
  EXPECT_TRUE(SetEvent(copy));
  EXPECT_EQ(WaitForSingleObject(copy, 0), kWaitObject0);
  CloseHandle(copy);
  // The pseudo-handle of a thread that our layer did not start has no object to duplicate.
  EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &copy,
                               0, 0, kDuplicateSameAccess));
}

}  // namespace
}  // namespace win
