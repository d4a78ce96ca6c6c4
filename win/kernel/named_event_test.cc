/*
 * Tests named events across handles, threads and processes, and the file names and directories
 * behind them. Child tests receive the fixture's directory through XDG_RUNTIME_DIR, so that parent
 * and child meet at the same names. The two NamedEventChild tests are the other half of parent
 * tests and skip themselves unless the marker variable is set. The last tests check name escaping,
 * hashing and the socket paths of named pipes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "win/kernel/internal/named_object_files.h"
#include "win/kernel/named_pipe_path.h"
#include "win/kernel/synch.h"
#include "win/test/scoped_runtime_directory.h"
#include "win/kernel/thread_pool.h"

namespace win {
namespace {

constexpr char kChildVariable[] = "KILN_NAMED_EVENT_CHILD";

// Every test keeps its shared objects in a runtime directory of its own.
class NamedEventTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Create());
    runtime_ = scratch_.path();
  }

  std::string EventsDirectory() const { return runtime_ + "/kiln/events"; }
  bool EventFileExists(const std::string& file_name) const {
    return access((EventsDirectory() + "/" + file_name).c_str(), F_OK) == 0;
  }

  test::ScopedRuntimeDirectory scratch_;
  std::string runtime_;
};

TEST_F(NamedEventTest, UsageExampleAcrossProcesses) {
  HANDLE ready = CreateEventW(nullptr, 1, 0, u"Local\\demo-ready");
  ASSERT_GT(ready, 0);
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  int child_status = -1;
  // The child runs from a second thread, so that this one can wait on the event while the child
  // signals it.
  std::thread child([&] {
    child_status = base::test::RunTestInChild(
        "NamedEventChild.SetsTheEvent", {},
        {std::string(kChildVariable) + "=1", "XDG_RUNTIME_DIR=" + runtime_});
  });
  // EXPECT and not ASSERT: leaving the test before the join would destroy a joinable thread, which
  // terminates the process.
  EXPECT_EQ(WaitForSingleObject(ready, 30000), kWaitObject0);
  child.join();
  EXPECT_EQ(child_status, 0);
  EXPECT_TRUE(CloseHandle(ready));
  // The last handle anywhere is gone, and with it the name.
  EXPECT_FALSE(EventFileExists("demo-ready"));
  EXPECT_EQ(OpenEventW(kEventAllAccess, 0, u"Local\\demo-ready"), kNullHandle);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

KILN_CHILD_PROCESS_TEST(NamedEventChild, SetsTheEvent) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child only";
  // Opening through creation finds the parent's event and keeps its kind and state.
  HANDLE same = CreateEventW(nullptr, 0, 1, u"Global\\demo-ready");
  ASSERT_GT(same, 0);
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(WaitForSingleObject(same, 0), kWaitTimeout);
  HANDLE opened = OpenEventW(kEventModifyState, 0, u"demo-ready");
  ASSERT_GT(opened, 0);
  EXPECT_TRUE(SetEvent(opened));
  // Manual reset: the parent's wait and ours both pass.
  EXPECT_EQ(WaitForSingleObject(same, 0), kWaitObject0);
  CloseHandle(opened);
  CloseHandle(same);
}

TEST_F(NamedEventTest, ResetPoliciesSharedBetweenHandles) {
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
    // The index picks the letter, as in policy-c for the third case, so no case sees another's
    // event.
    const std::u16string name = u"policy-" + std::u16string(1, char16_t('a' + (&c - cases)));
    HANDLE one = CreateEventW(nullptr, c.manual, c.initial, name.c_str());
    // The second opener's kind and state are ignored.
    HANDLE two = CreateEventW(nullptr, !c.manual, !c.initial, name.c_str());
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    EXPECT_EQ(WaitForSingleObject(one, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(two, 0), c.second);
    // Brings the cases to the same unsignalled state; without it, the manual event of the first
    // case would still pass.
    EXPECT_TRUE(ResetEvent(two));
    EXPECT_EQ(WaitForSingleObject(one, 0), kWaitTimeout);
    EXPECT_TRUE(SetEvent(two));
    EXPECT_TRUE(SetEvent(two));  // a second signal does not stack
    EXPECT_EQ(WaitForSingleObject(one, 0), kWaitObject0);
    // The two sets left one signal. The wait above used it up if the event resets itself, while a
    // manual event stays signalled.
    EXPECT_EQ(WaitForSingleObject(two, 0), c.manual ? kWaitObject0 : kWaitTimeout);
    CloseHandle(one);
    CloseHandle(two);
  }
}

TEST_F(NamedEventTest, TimedWaitEndsAtTheSetOrAtTheLimit) {
  HANDLE event = CreateEventW(nullptr, 0, 0, u"timed");
  ASSERT_GT(event, 0);
  EXPECT_EQ(WaitForSingleObject(event, 20), kWaitTimeout);

  // A waiter that has started waiting is released by a set from another handle.
  HANDLE other = OpenEventW(kEventModifyState, 0, u"timed");
  ASSERT_GT(other, 0);
  std::atomic<DWORD> result{kWaitFailed};
  std::atomic<bool> started{false};
  std::thread waiter([&] {
    // Raised just before the wait, so the set may still come first. The event then stays signalled
    // until the wait takes it, and the result is the same.
    started = true;
    result = WaitForSingleObject(event, 60000);
  });
  while (!started) std::this_thread::yield();
  EXPECT_TRUE(SetEvent(other));
  waiter.join();
  EXPECT_EQ(result.load(), kWaitObject0);
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);  // consumed by the waiter
  CloseHandle(other);
  CloseHandle(event);
}

TEST_F(NamedEventTest, DuplicatesKeepTheNameAlive) {
  HANDLE event = CreateEventW(nullptr, 1, 0, u"kept");
  HANDLE copy = kNullHandle;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, 0,
                              kDuplicateSameAccess));
  CloseHandle(event);
  EXPECT_TRUE(EventFileExists("kept"));
  EXPECT_TRUE(SetEvent(copy));
  HANDLE reopened = OpenEventW(kSynchronize, 0, u"kept");
  ASSERT_GT(reopened, 0);
  // The signal was set through the copy, so seeing it here proves that the reopened name leads to
  // the same event.
  EXPECT_EQ(WaitForSingleObject(reopened, 0), kWaitObject0);
  CloseHandle(reopened);
  CloseHandle(copy);
  EXPECT_FALSE(EventFileExists("kept"));
}

TEST_F(NamedEventTest, AnEventLeftByADeadProcessIsTakenOverAsNew) {
  ASSERT_EQ(base::test::RunTestInChild(
                "NamedEventChild.DiesHoldingAnEvent", {},
                {std::string(kChildVariable) + "=1", "XDG_RUNTIME_DIR=" + runtime_}),
            0);
  ASSERT_TRUE(EventFileExists("abandoned"));
  // Opening alone does not revive it.
  EXPECT_EQ(OpenEventW(kSynchronize, 0, u"abandoned"), kNullHandle);
  // The file is there but no live process holds the event, so it counts as missing.
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);

  // Run again so that the creation below meets a freshly abandoned file, whatever the failed open
  // did with the first.
  ASSERT_EQ(base::test::RunTestInChild(
                "NamedEventChild.DiesHoldingAnEvent", {},
                {std::string(kChildVariable) + "=1", "XDG_RUNTIME_DIR=" + runtime_}),
            0);
  HANDLE event = CreateEventW(nullptr, 0, 0, u"abandoned");
  ASSERT_GT(event, 0);
  EXPECT_EQ(GetLastError(), kErrorSuccess);                // made anew
  EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);  // with our state, not the dead one's
  CloseHandle(event);
}

KILN_CHILD_PROCESS_TEST(NamedEventChild, DiesHoldingAnEvent) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child only";
  // Manual and signalled, so a creator that took over this state would pass a wait at once. If the
  // creation fails, the assertion returns before _exit(0) and the parent sees a failing status.
  ASSERT_GT(CreateEventW(nullptr, 1, 1, u"abandoned"), 0);
  _exit(0);  // without closing: the file stays, its lock goes with the process
}

TEST_F(NamedEventTest, RefusedWhereTheyCannotBeWaitedOn) {
  HANDLE named = CreateEventW(nullptr, 1, 1, u"alone");
  HANDLE plain = CreateEventW(nullptr, 1, 1, nullptr);
  // Both events are signalled and the plain one stands first, so a wait that did not look at every
  // handle up front would succeed with index 0.
  const HANDLE both[] = {plain, named};
  EXPECT_EQ(WaitForMultipleObjects(2, both, 0, 0), kWaitFailed);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  WaitHandle wait = nullptr;
  EXPECT_FALSE(RegisterWaitForSingleObject(
      &wait, named, [](void*, unsigned char) {}, nullptr, kInfinite, kWtExecuteOnlyOnce));
  EXPECT_EQ(GetLastError(), kErrorNotSupported);
  CloseHandle(plain);
  CloseHandle(named);
}

TEST_F(NamedEventTest, TheDirectoryMustBePrivate) {
  ASSERT_EQ(mkdir((runtime_ + "/kiln").c_str(), 0755), 0);
  HANDLE event = CreateEventW(nullptr, 1, 0, u"private");
  ASSERT_GT(event, 0);
  struct stat status;
  ASSERT_EQ(stat((runtime_ + "/kiln").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);  // narrowed
  ASSERT_EQ(stat(EventsDirectory().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  CloseHandle(event);

  // A link where the directory should be is refused.
  ASSERT_EQ(rename((runtime_ + "/kiln").c_str(), (runtime_ + "/elsewhere").c_str()), 0);
  // The link leads to our own directory with mode 0700, so being a link is the only ground for
  // refusal.
  ASSERT_EQ(symlink((runtime_ + "/elsewhere").c_str(), (runtime_ + "/kiln").c_str()), 0);
  EXPECT_EQ(CreateEventW(nullptr, 1, 0, u"private"), kNullHandle);
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  std::string path;
  // Pipe sockets live under the same base directory, so they are refused as well.
  EXPECT_FALSE(GetNamedPipeSocketPath(u"\\\\.\\pipe\\x", &path));
}

// Escapes are the UTF-8 bytes in upper-case hexadecimal: the backslash is 5C, and U+00E9 becomes
// C3 A9. A surrogate without its partner becomes U+FFFD, bytes EF BF BD.
TEST(NamedObjectFileNameTest, Cases) {
  struct Case {
    const char* name;
    std::u16string_view object;
    bool fold;
    const char* file;
  } cases[] = {
      {"plain", u"abc-1_2.x", false, "abc-1_2.x"},
      {"separators escaped", u"a\\b/c", false, "a%5Cb%2Fc"},
      {"leading dot escaped", u".hidden", false, "%2Ehidden"},
      {"case kept", u"MiXed", false, "MiXed"},
      {"case folded", u"MiXed", true, "mixed"},
      {"percent escaped", u"100%", false, "100%25"},
      {"non-ASCII as UTF-8", u"caf\u00e9", false, "caf%C3%A9"},
      {"lone surrogate", std::u16string_view(u"\xD800", 1), false, "%EF%BF%BD"},
      {"empty", u"", false, "%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(internal::NamedObjectFileName(c.object, c.fold, 200), c.file);
  }
  EXPECT_EQ(internal::StripObjectNamespace(u"Local\\x"), u"x");
  EXPECT_EQ(internal::StripObjectNamespace(u"Global\\x"), u"x");
  // The prefix is matched with its case, so this one stays.
  EXPECT_EQ(internal::StripObjectNamespace(u"local\\x"), u"local\\x");
}

TEST(NamedObjectFileNameTest, LongNamesAreHashed) {
  const std::u16string long_a(150, u'a');
  std::u16string long_b = long_a;
  // Differs in the last letter alone, which a name merely cut at 100 bytes would lose.
  long_b.back() = u'b';
  const std::string a = internal::NamedObjectFileName(long_a, false, 100);
  const std::string b = internal::NamedObjectFileName(long_b, false, 100);
  // 150 bytes exceed the limit of 100, which leaves '#' and 32 digits, 33 bytes.
  EXPECT_EQ(a.size(), 33u);
  EXPECT_EQ(a[0], '#');
  EXPECT_NE(a, b);
  EXPECT_EQ(a, internal::NamedObjectFileName(long_a, false, 100));  // stable
  // Exactly at the limit the name is kept as it is.
  EXPECT_EQ(internal::NamedObjectFileName(long_a, false, 150), std::string(150, 'a'));
}

TEST_F(NamedEventTest, PipePathsFitASocketAddress) {
  std::string upper, lower, plain, long_path;
  ASSERT_TRUE(GetNamedPipeSocketPath(u"\\\\.\\PIPE\\Demo-Service", &upper));
  ASSERT_TRUE(GetNamedPipeSocketPath(u"\\\\.\\pipe\\demo-service", &lower));
  ASSERT_TRUE(GetNamedPipeSocketPath(u"demo-service", &plain));
  EXPECT_EQ(upper, runtime_ + "/kiln/pipes/demo-service");
  // Prefix and name are folded, and the bare name counts as a pipe name too, so the three
  // spellings meet at one socket.
  EXPECT_EQ(lower, upper);
  EXPECT_EQ(plain, upper);
  ASSERT_TRUE(GetNamedPipeSocketPath(std::u16string(200, u'p'), &long_path));
  EXPECT_LE(long_path.size(), kMaximumSocketPathLength);
  // 200 letters are too long for a socket address, so the file name is the hashed form.
  EXPECT_NE(long_path.find("/kiln/pipes/#"), std::string::npos);
}

}  // namespace
}  // namespace win
