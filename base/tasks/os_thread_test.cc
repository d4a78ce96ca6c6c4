/*
 * Starts real threads and lets them report from the inside which id, name, priority and statistics
 * they have. A body stores its findings, raises one event and waits on another, which the tests
 * raise before the start so that the thread runs straight through. Joined threads are read after
 * the join, while the detached one is read once its first event is up. Sleeping, the naming
 * exception and the fatal join are tested on the calling thread.
 */
#include "base/threads/os_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/tasks/task_stats.h"
#include "base/threads/signal_event.h"
#include "base/threads/thread_name_registry.h"
#include "win/kernel/threads.h"

namespace base {
namespace {

// Names itself, then records what the thread saw, then waits until told to finish.
class RecordingBody : public ThreadBody {
 public:
  void Run() override {
    id = OsThread::CurrentId();
    // An empty name leaves the thread unnamed. Naming comes before the reads below, because
    // has_task_stats and name_seen are there to show its effect.
    if (!name.empty()) OsThread::SetName(name);
    priority = win::GetThreadPriority(win::GetCurrentThread());
    has_task_stats = HasThreadTaskStats();
    name_seen = std::string(GetThreadNameRegistry()->GetName(id));
    // Raised after the fields above are written, so a thread that has waited for it can read them
    // while this one is still alive.
    running.Raise();
    finish.WaitForever();
  }

  std::string name;
  uint32_t id = 0;
  int priority = 0;
  bool has_task_stats = false;
  std::string name_seen;
  SignalEvent running{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  // With manual reset the event stays signaled once raised, so it can be raised before the thread
  // starts and the wait then returns at once.
  SignalEvent finish{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
};

TEST(OsThreadTest, UsageExample) {
  RecordingBody body;
  body.name = "worker";
  body.finish.Raise();
  win::HANDLE handle = win::kNullHandle;
  ASSERT_TRUE(StartOsThread(0, &body, &handle, kThreadPriorityNormal));
  // The join must come before the fields are read and before the local body goes out of scope,
  // since the thread uses it until it ends.
  OsThread::Join(handle);
  EXPECT_NE(body.id, OsThread::CurrentId());
  EXPECT_EQ(body.name_seen, "worker");
  // The thread left the registry when its body returned.
  EXPECT_STREQ(GetThreadNameRegistry()->GetName(body.id), ThreadNameRegistry::kDefaultName);
}

// The body of the last detached thread the tests started: nobody can wait for a detached thread
// to end, so its body lives on, held here so that it is not taken for a leak when the program
// ends.
RecordingBody* volatile g_detached_body = nullptr;

TEST(OsThreadTest, DetachedThreadRunsWithoutAHandle) {
  auto* body = new RecordingBody;
  g_detached_body = body;
  body->finish.Raise();
  ASSERT_TRUE(OsThread::StartDetached(0, body, kThreadPriorityNormal));
  // This wait is enough for reading id, but it does not show that the thread has left the body, so
  // the body is not deleted.
  body->running.WaitForever();
  EXPECT_NE(body->id, 0u);
}

TEST(OsThreadTest, StackSizeZeroGivesNoFlagsOtherSizesAReservation) {
  // Zero asks for the default stack size and needs no flag. For 131072 bytes the flag makes
  // Windows take the size as reserved address space, not as memory committed at the start.
  for (size_t size : {size_t{0}, size_t{128 * 1024}}) {
    SCOPED_TRACE(size);
    RecordingBody body;
    body.finish.Raise();
    win::HANDLE handle = win::kNullHandle;
    ASSERT_TRUE(OsThread::Start(size, &body, &handle, kThreadPriorityNormal));
    EXPECT_EQ(internal::LastThreadCreationFlagsForTesting(),
              size == 0 ? 0u : win::kStackSizeParamIsAReservation);
    OsThread::Join(handle);
  }
}

TEST(OsThreadTest, PrioritiesMapToSystemValues) {
  struct Case {
    int32_t priority;
    int system;
  } cases[] = {
      {kThreadPriorityLowered, win::kThreadPriorityLowest},
      {kThreadPriorityNormal, win::kThreadPriorityNormal},
      {kThreadPriorityRaised, win::kThreadPriorityAboveNormal},
      {kThreadPriorityTimeCritical, win::kThreadPriorityTimeCritical},
      {7, win::kThreadPriorityNormal},  // refused by the system: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    RecordingBody body;
    body.finish.Raise();
    win::HANDLE handle = win::kNullHandle;
    // The cast lets the table carry 7, which has no named priority here, through the same path as
    // the others.
    ASSERT_TRUE(StartOsThread(0, &body, &handle, static_cast<ThreadPriority>(c.priority)));
    OsThread::Join(handle);
    EXPECT_EQ(body.priority, c.system);
  }
}

TEST(OsThreadTest, UnnamedThreadNameMakesNoTaskStatistics) {
  for (const char* name : {kUnnamedThreadName, "named"}) {
    SCOPED_TRACE(name);
    RecordingBody body;
    body.name = name;
    body.finish.Raise();
    win::HANDLE handle = win::kNullHandle;
    ASSERT_TRUE(StartOsThread(0, &body, &handle, kThreadPriorityNormal));
    OsThread::Join(handle);
    // Compares the text, not the addresses, of the two names.
    EXPECT_EQ(body.has_task_stats, std::string(name) != kUnnamedThreadName);
  }
}

TEST(OsThreadTest, SleepRoundsUpToWholeMilliseconds) {
  MonotonicTime start = MonotonicTime::Now();
  OsThread::Sleep(Duration());
  OsThread::Sleep(Duration::FromSeconds(-1));
  EXPECT_LT(MonotonicTime::Now() - start, Duration::FromSeconds(1));  // returned at once
  start = MonotonicTime::Now();
  // One microsecond is less than the system's unit; rounded down to 0 ms it would not wait at all,
  // so the elapsed time must reach a full millisecond.
  OsThread::Sleep(Duration::FromMicroseconds(1));
  EXPECT_GE(MonotonicTime::Now() - start, Duration::FromMilliseconds(1));
}

uint32_t g_exception_code = 0;
uintptr_t g_exception_arguments[6] = {};

// The observer is a plain function, so it leaves its results in globals. The copy stops at six
// values, the size of the array, even if count is larger.
void RecordException(uint32_t code, const uintptr_t* arguments, size_t count) {
  g_exception_code = code;
  for (size_t i = 0; i < count && i < 6; ++i) g_exception_arguments[i] = arguments[i];
}

TEST(OsThreadTest, ThreadNameExceptionCarriesTheRecord) {
  SetThreadNameExceptionObserver(&RecordException);
  const char* name = "named";
  RaiseThreadNameException(1234, name);
  // Removed before the checks, so that later exceptions no longer reach the recorder.
  SetThreadNameExceptionObserver(nullptr);
  EXPECT_EQ(g_exception_code, 0x406D1388u);
  EXPECT_EQ(g_exception_arguments[0], 0x1000u);
  // The record carries the caller's pointer itself, so the address is compared and not the text.
  EXPECT_EQ(g_exception_arguments[1], reinterpret_cast<uintptr_t>(name));
  EXPECT_EQ(g_exception_arguments[2], 1234u);
  EXPECT_EQ(g_exception_arguments[3], 0u);
}

TEST(OsThreadDeathTest, JoiningSomethingElseIsFatal) {
  // The join runs in a child process, which must die with this message; the test program itself
  // goes on.
  EXPECT_DEATH(OsThread::Join(win::kInvalidHandleValue), "not a joinable thread");
}

}  // namespace
}  // namespace base
