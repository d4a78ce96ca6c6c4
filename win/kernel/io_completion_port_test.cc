/*
 * Drives ports through the public calls and posts file completions through the internal
 * QueueFileCompletion. The fixture gives a test one open port and checks that it closes; the two
 * close tests make their own ports, since closing is what they examine.
 */
#include "win/kernel/io_completion_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "win/kernel/internal/io_completion.h"

namespace win {
namespace {

class IoCompletionPortTest : public testing::Test {
 protected:
  void SetUp() override {
    port_ = CreateIoCompletionPort(kInvalidHandleValue, 0, 0, 1);
    ASSERT_GT(port_, 0);
  }
  void TearDown() override { EXPECT_TRUE(CloseHandle(port_)); }

  HANDLE port_ = 0;
};

TEST_F(IoCompletionPortTest, PacketsComeOutFirstPostedFirst) {
  OVERLAPPED first = {}, second = {};
  ASSERT_TRUE(PostQueuedCompletionStatus(port_, 10, 1, &first));
  ASSERT_TRUE(PostQueuedCompletionStatus(port_, 20, 2, &second));

  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  // A zero timeout still delivers a packet that is already queued.
  ASSERT_TRUE(GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 0));
  EXPECT_EQ(bytes, 10u);
  EXPECT_EQ(key, 1u);
  EXPECT_EQ(overlapped, &first);
  // The second packet is already there, so the unlimited wait returns at once.
  ASSERT_TRUE(GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, kInfinite));
  EXPECT_EQ(overlapped, &second);

  // Nothing left: a timed dequeue gives up with the timeout error and no packet.
  SetLastError(0);
  EXPECT_FALSE(GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 5));
  EXPECT_EQ(overlapped, nullptr);
  EXPECT_EQ(GetLastError(), kErrorWaitTimeout);
}

// The post may land before or after the wait begins. The signal stays until the packet is taken,
// so neither order loses the wake-up.
TEST_F(IoCompletionPortTest, APostFromAnotherThreadWakesAWaiter) {
  OVERLAPPED marker = {};
  std::thread poster([&] { EXPECT_TRUE(PostQueuedCompletionStatus(port_, 0, 7, &marker)); });
  DWORD bytes;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  EXPECT_TRUE(GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, kInfinite));
  poster.join();
  EXPECT_EQ(key, 7u);
  EXPECT_EQ(overlapped, &marker);
}

TEST_F(IoCompletionPortTest, AssociatedFilesCompleteUnderTheirKeyWithTheirError) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_EQ(CreateIoCompletionPort(pipe_ends[0], port_, 99, 1), port_);
  // One port per file.
  EXPECT_EQ(CreateIoCompletionPort(pipe_ends[0], port_, 98, 1), 0);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  // Not a descriptor, or not a port.
  EXPECT_EQ(CreateIoCompletionPort(12345, port_, 1, 1), 0);
  EXPECT_EQ(CreateIoCompletionPort(pipe_ends[1], 12345, 1, 1), 0);
  // The null record is never touched, because a file without an association is turned down first.
  EXPECT_FALSE(internal::QueueFileCompletion(pipe_ends[1], nullptr, 0, 0));

  constexpr DWORD kBrokenPipe = 109;
  OVERLAPPED operation = {};
  ASSERT_TRUE(internal::QueueFileCompletion(pipe_ends[0], &operation, 3, kBrokenPipe));
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  // False here means a failed operation, not a missing packet: the outputs are filled, and the 109
  // passed in comes back as the last error.
  EXPECT_FALSE(GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 0));
  EXPECT_EQ(GetLastError(), kBrokenPipe);
  EXPECT_EQ(overlapped, &operation);
  EXPECT_EQ(key, 99u);
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(operation.Internal, kBrokenPipe);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST(IoCompletionPortCloseTest, ClosingAPortWakesItsWaitersEmptyHanded) {
  const HANDLE port = CreateIoCompletionPort(kInvalidHandleValue, 0, 0, 1);
  ASSERT_GT(port, 0);
  BOOL result = 1;
  // Starts non-null, so the null check below proves that the call cleared it.
  OVERLAPPED* overlapped = reinterpret_cast<OVERLAPPED*>(1);
  std::thread waiter([&] {
    DWORD bytes;
    ULONG_PTR key;
    result = GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, kInfinite);
  });
  EXPECT_TRUE(CloseHandle(port));
  waiter.join();
  // Whether the waiter got there before or after the close, it leaves without a packet.
  EXPECT_FALSE(result);
  EXPECT_EQ(overlapped, nullptr);
  EXPECT_FALSE(PostQueuedCompletionStatus(port, 0, 0, nullptr));
}

TEST(IoCompletionPortCloseTest, AnAssociationEndsWithItsPort) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const HANDLE first = CreateIoCompletionPort(kInvalidHandleValue, 0, 0, 1);
  ASSERT_EQ(CreateIoCompletionPort(pipe_ends[0], first, 1, 1), first);
  EXPECT_TRUE(CloseHandle(first));
  OVERLAPPED operation = {};
  // The closed port is noticed here and its entry dropped.
  EXPECT_FALSE(internal::QueueFileCompletion(pipe_ends[0], &operation, 0, 0));
  // The file is free for another port.
  const HANDLE second = CreateIoCompletionPort(kInvalidHandleValue, 0, 0, 1);
  // `second` may get the same descriptor number as `first`. The association refers to the queue
  // and not to the number, so the old key does not carry over.
  EXPECT_EQ(CreateIoCompletionPort(pipe_ends[0], second, 2, 1), second);
  EXPECT_TRUE(CloseHandle(second));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
}  // namespace win
