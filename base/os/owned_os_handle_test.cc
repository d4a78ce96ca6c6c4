/*
 * Drives `OwnedOsHandle` with recording hooks in place of a real tracker and checks which calls
 * arrive, in what order and for which owner. The hooks append to one global list, which the
 * fixture empties before each test. The descriptors are real, so the tests can also see whether
 * one is still open.
 */
#include "base/os/owned_os_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace base {
namespace {

struct Call {
  char what;  // 'c' close, '+' start, '-' stop
  OsHandle handle;
  const void* owner;
};
std::vector<Call> g_calls;

// With hooks installed the owner leaves closing to them, so this one must really close the
// descriptor or each test would leak it.
bool RecordClose(OsHandle handle) {
  g_calls.push_back({'c', handle, nullptr});
  ::close(handle);
  errno = EBADF;  // a close that reports an error must not leak into the caller's errno
  return true;
}
void RecordStart(OsHandle handle, const void* owner, const void*, const void*) {
  g_calls.push_back({'+', handle, owner});
}
void RecordStop(OsHandle handle, const void* owner, const void*, const void*) {
  g_calls.push_back({'-', handle, owner});
}
constexpr HandleTrackingHooks kHooks = {&RecordClose, &RecordStart, &RecordStop};

class OwnedOsHandleTest : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    InstallHandleTrackingHooks(&kHooks);
  }
  // Owners local to a test body are destroyed before this runs, so their last stop and close still
  // reach the recording hooks.
  void TearDown() override { InstallHandleTrackingHooks(nullptr); }
};

TEST_F(OwnedOsHandleTest, OwnershipIsReportedAndClosedOnce) {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    OwnedOsHandle owner;
    owner.Set(fd);
    EXPECT_EQ(owner.Get(), fd);
    owner.Set(fd);  // the same handle: nothing happens
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].what, '+');
    EXPECT_EQ(g_calls[0].owner, &owner);
  }
  // Leaving the scope ran the destructor, which reports the stop before the close: once closed,
  // the number could be reused by another open.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[1].what, '-');
  EXPECT_EQ(g_calls[2].what, 'c');
  EXPECT_EQ(g_calls[2].handle, fd);
}

TEST_F(OwnedOsHandleTest, NoneValuesLeaveTheOwnerEmpty) {
  {
    OwnedOsHandle empty;
    // -1 is what a failed `open` returns, so storing it must leave the owner as if nothing had
    // been set.
    empty.Set(-1);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Get(), 0);
  }
  EXPECT_TRUE(g_calls.empty());  // nothing tracked, nothing closed

  OwnedOsHandle owner;
  owner.Set(open("/dev/null", O_RDONLY | O_CLOEXEC));
  owner.Set(-1);  // closes the held handle
  EXPECT_EQ(owner.Get(), 0);
  EXPECT_EQ(g_calls.back().what, 'c');
}

TEST_F(OwnedOsHandleTest, SetKeepsTheCallersErrno) {
  OwnedOsHandle owner;
  owner.Set(open("/dev/null", O_RDONLY | O_CLOEXEC));
  // Set before the second `Set`, whose inner close overwrites it with EBADF; the check passes only
  // if `Set` restores the value.
  errno = ENOENT;
  owner.Set(open("/dev/null", O_RDONLY | O_CLOEXEC));  // closing the old one sets EBADF
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(OwnedOsHandleTest, ReleaseHandsOverWithoutClosing) {
  OwnedOsHandle owner;
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  owner.Set(fd);
  EXPECT_EQ(owner.Release(), fd);
  EXPECT_EQ(owner.Get(), 0);
  // The last call is the stop, with no close after it.
  EXPECT_EQ(g_calls.back().what, '-');
  EXPECT_GE(fcntl(fd, F_GETFD), 0);  // still open
  ::close(fd);
}

}  // namespace
}  // namespace base
