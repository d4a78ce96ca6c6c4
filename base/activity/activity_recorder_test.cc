/*
 * Checks the activity recorder by making thread activities, log messages and process launches
 * happen and then reading back the records they leave. The fixture installs one process-wide
 * recorder over its own segment, so code under test finds it without being handed it. Thread tests
 * follow a scope from its Begin call, through the entry pushed on the thread's tracker, to its End
 * call. Process tests follow a launch to the exit callback and check which records are freed. The
 * tracker tests need no recorder and work on plain buffers.
 */
#include "base/activity/activity_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/metrics/histogram_registry.h"
#include "base/process/process_activity_hooks.h"
#include "base/metrics/test/zeroed_segment.h"
#include "base/sync/held_lock.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "base/threads/thread_name_registry.h"

namespace base {
namespace {

using Segment = ZeroedSegment;

// Installs a recorder over a heap segment for the test and takes it out afterwards.
class ActivityRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    HistogramRegistry::Instance();
    // The allocator works directly on the fixture's memory, so `segment_` has to outlive the
    // recorder. TearDown releases the recorder before the fixture's members are destroyed.
    ActivityRecorder::CreateWithAllocator(std::make_unique<RecordAllocator>(
        segment_.data(), RecordAllocator::kSharedMemory, segment_.size(), 5, "Activity", false));
    recorder_ = ActivityRecorder::Get();
  }
  void TearDown() override { ActivityRecorder::ReleaseForTesting(); }

  // Looks the tracker up without making one: null until the calling thread has begun an activity
  // that creates its record.
  ThreadTracker* Tracker() { return recorder_->GetCurrentThreadTracker(); }

  Segment segment_{1 << 20};
  // Not owned; set again for each test by SetUp and no longer usable after TearDown.
  ActivityRecorder* recorder_ = nullptr;
};

// Depends on the fixture tests taking their recorder out again, whatever order the tests run in.
// Each Begin must leave the tracker null, and End must accept such a scope.
TEST(ActivityScopeTest, WithoutARecorderNothingIsRecorded) {
  ASSERT_EQ(ActivityRecorder::Get(), nullptr);
  ActivityScope scope;
  int lock = 0;
  LockActivity::Begin(&scope, GetCallerAddress(), &lock);
  EXPECT_EQ(scope.tracker, nullptr);
  LockActivity::End(&scope);
  ActivityScope::BeginEventWait(&scope, GetCallerAddress(), &lock);
  EXPECT_EQ(scope.tracker, nullptr);
  LockActivity::End(&scope);
}

TEST(ThreadTrackerTest, RecordSizes) {
  // 479 / 8 + 1 is 60 words, or 480 bytes, so the buffer covers the stated size and is aligned for
  // the header. Only the size passed to the tracker is one byte short.
  std::vector<uint64_t> small(479 / 8 + 1, 0);
  ThreadTracker unstamped(small.data(), 479);
  EXPECT_FALSE(unstamped.IsValid());
  // A refused record stays unstamped: its data id is still 0, which readers take as not valid.
  EXPECT_EQ(reinterpret_cast<ThreadRecordHeader*>(small.data())->owner.data_id, 0u);

  std::vector<uint64_t> enough(480 / 8, 0);
  ThreadTracker tracker(enough.data(), 480);
  EXPECT_TRUE(tracker.IsValid());
  EXPECT_EQ(tracker.capacity(), 2u);
  EXPECT_EQ(tracker.header()->capacity, 2u);
  EXPECT_EQ(tracker.header()->thread_id, gettid());

  // Attaching again to the stamped record checks it.
  ThreadTracker again(enough.data(), 480);
  EXPECT_TRUE(again.IsValid());
  // The buffer is still 480 bytes long, so the mismatch has to show from the capacity of 2 stored
  // in the header.
  ThreadTracker wrong_size(enough.data(), 800);  // 4 entries: not what the record says
  EXPECT_FALSE(wrong_size.IsValid());
}

TEST(ThreadTrackerTest, LongThreadNamesAreCut) {
  // The name is set before the tracker is built, because the tracker copies it into the header
  // when it stamps the record.
  GetThreadNameRegistry()->SetName(static_cast<uint32_t>(gettid()), std::string(40, 'n'));
  std::vector<uint64_t> record(480 / 8, 0);
  ThreadTracker tracker(record.data(), 480);
  // Of the 40 characters 31 are kept, followed by the terminating zero that lets the field be read
  // as a C string.
  EXPECT_EQ(std::string(tracker.header()->thread_name), std::string(31, 'n'));
  GetThreadNameRegistry()->SetName(static_cast<uint32_t>(gettid()), "");
}

// A 480-byte record holds two entries. The third push is counted in the depth but not stored, so
// entry 1 keeps the value 2, and the three pops still bring the depth from 3 back to 0.
TEST(ThreadTrackerTest, NestingBeyondTheCapacity) {
  std::vector<uint64_t> record(480 / 8, 0);
  ThreadTracker tracker(record.data(), 480);
  uint32_t a = tracker.Push(kActivityEventWait, nullptr, nullptr, 1);
  uint32_t b = tracker.Push(kActivityEventWait, nullptr, nullptr, 2);
  uint32_t c = tracker.Push(kActivityEventWait, nullptr, nullptr, 3);
  EXPECT_EQ(tracker.depth(), 3u);
  EXPECT_EQ(tracker.entries()[1].data, 2u);
  // Pops go in the reverse order of the pushes, each with the value its own push returned.
  tracker.Pop(c);
  tracker.Pop(b);
  tracker.Pop(a);
  EXPECT_EQ(tracker.depth(), 0u);
}

TEST_F(ActivityRecorderTest, ThreadTakesItsRecordAtItsFirstNonLockActivity) {
  LockWord lock;
  {
    // A lock acquisition never creates a tracker.
    HeldLock held(&lock);
  }
  EXPECT_EQ(Tracker(), nullptr);

  ActivityScope wait;
  int event = 0;
  ActivityScope::BeginEventWait(&wait, GetCallerAddress(), &event);
  ThreadTracker* tracker = Tracker();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(wait.tracker, tracker);
  EXPECT_TRUE(tracker->IsValid());
  EXPECT_EQ(tracker->depth(), 1u);
  const ActivityEntry& entry = tracker->entries()[0];
  EXPECT_EQ(entry.type, kActivityEventWait);
  // The entry identifies the event by its address alone, which is why a plain int can serve as one
  // here.
  EXPECT_EQ(entry.data, reinterpret_cast<uint64_t>(&event));
  EXPECT_NE(entry.origin, 0u);
  EXPECT_NE(entry.time, 0);
  EXPECT_EQ(recorder_->thread_count(), 1);

  ActivityScope join;
  ActivityScope::BeginThreadJoin(&join, GetCallerAddress(), 4321);
  EXPECT_EQ(tracker->entries()[1].type, kActivityThreadJoin);
  EXPECT_EQ(tracker->entries()[1].data, 4321u);
  // Scopes end innermost first, since the tracker is a stack. `LockActivity::End` closes every
  // kind of scope, not just those of locks.
  LockActivity::End(&join);
  LockActivity::End(&wait);
  EXPECT_EQ(tracker->depth(), 0u);
  EXPECT_EQ(tracker->header()->change_word, 0u);
}

// A thread blocked on a lock shows the lock activity while it waits.
TEST_F(ActivityRecorderTest, LockActivityAppearsWhileTheLockIsAwaited) {
  LockWord lock;
  // Taken before the thread starts, so the waiter is certain to block on it.
  lock.Acquire();
  std::atomic<ThreadTracker*> waiter_tracker{nullptr};
  std::thread waiter([&] {
    ActivityScope task;
    // The waiter needs a non-lock activity first: a lock acquisition alone would leave it without
    // a tracker, and there would be nothing to observe.
    ActivityScope::BeginTaskRun(&task, GetCallerAddress(), nullptr, 12);
    waiter_tracker.store(recorder_->GetCurrentThreadTracker());
    HeldLock held(&lock);
    LockActivity::End(&task);
  });
  ThreadTracker* tracker;
  while ((tracker = waiter_tracker.load()) == nullptr) std::this_thread::yield();
  const ThreadRecordHeader* header = tracker->header();
  // The waiter changes the depth while this thread polls it, hence the atomic view of a plain
  // field. A depth of 2 means the task entry and, above it, the lock entry.
  while (std::atomic_ref<uint32_t>(const_cast<uint32_t&>(header->depth)).load() < 2) {
    std::this_thread::yield();
  }
  const ActivityEntry& entry = tracker->entries()[1];
  EXPECT_EQ(entry.type, kActivityLockAcquire);
  EXPECT_EQ(entry.data, reinterpret_cast<uint64_t>(&lock));
  EXPECT_EQ(tracker->entries()[0].type, kActivityTaskRun);
  EXPECT_EQ(tracker->entries()[0].data, 12u);
  // Entries are checked before the release: once the waiter goes on, it pops them, and its record
  // is freed when the thread ends.
  lock.Release();
  waiter.join();
}

// Runs as a posted task and copies the innermost entry, since the entry is popped once the task
// returns. It needs at least one open activity: with a depth of 1 it reads entry 0.
void CaptureCurrentActivity(ActivityEntry* out, uint32_t* depth) {
  ThreadTracker* tracker = ActivityRecorder::Get()->GetCurrentThreadTracker();
  ASSERT_NE(tracker, nullptr);
  *depth = tracker->depth();
  *out = tracker->entries()[*depth - 1];
}

// Every task a loop runs is the running thread's current activity while it runs.
TEST_F(ActivityRecorderTest, TaskRunsAppearWhileTheyRun) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  LoopRun run;
  ActivityEntry first{}, second{};
  uint32_t first_depth = 0, second_depth = 0;
  // Kept in a variable so that the program counter recorded with the task can be compared with
  // this exact location.
  CodeLocation posted_from = KILN_FROM_HERE;
  loop.task_runner()->PostTask(posted_from,
                               BindOnce(&CaptureCurrentActivity, &first, &first_depth));
  loop.task_runner()->PostTask(KILN_FROM_HERE,
                               BindOnce(&CaptureCurrentActivity, &second, &second_depth));
  // Posted last, so both captures have run before the loop quits.
  loop.task_runner()->PostTask(KILN_FROM_HERE, run.QuitCallback());
  run.Run();
  EXPECT_EQ(first_depth, 1u);
  EXPECT_EQ(first.type, kActivityTaskRun);
  // The second origin tells where the task was posted from, while `origin` is only required to be
  // non-zero.
  EXPECT_EQ(first.second_origin, reinterpret_cast<uint64_t>(posted_from.program_counter()));
  EXPECT_NE(first.origin, 0u);
  EXPECT_EQ(second.type, kActivityTaskRun);
  EXPECT_EQ(second.data, first.data + 1);  // the tasks' sequence numbers
  EXPECT_EQ(Tracker()->depth(), 0u);
}

// A thread blocked in an event wait shows the wait while it lasts.
TEST_F(ActivityRecorderTest, EventWaitAppearsWhileItBlocks) {
  SignalEvent event(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  std::atomic<ThreadTracker*> waiter_tracker{nullptr};
  std::thread waiter([&] {
    // The thread's first activity makes its tracker; the wait is then its second.
    ActivityScope outer;
    // The value 99 is the process id being waited for; no such process is needed, as the scope
    // only records it.
    ActivityScope::BeginProcessWait(&outer, GetCallerAddress(), 99);
    waiter_tracker.store(recorder_->GetCurrentThreadTracker());
    event.WaitForever();
    LockActivity::End(&outer);
  });
  ThreadTracker* tracker;
  while ((tracker = waiter_tracker.load()) == nullptr) std::this_thread::yield();
  while (std::atomic_ref<uint32_t>(tracker->header()->depth).load() < 2) {
    std::this_thread::yield();
  }
  EXPECT_EQ(tracker->entries()[0].type, kActivityProcessWait);
  EXPECT_EQ(tracker->entries()[0].data, 99u);
  EXPECT_EQ(tracker->entries()[1].type, kActivityEventWait);
  EXPECT_NE(tracker->entries()[1].data, 0u);
  // Raised only after the checks, because the wait entry disappears as soon as the waiter wakes.
  event.Raise();
  waiter.join();
}

TEST_F(ActivityRecorderTest, EndedThreadsRecordIsReused) {
  RecordAllocator::Reference first_ref = 0;
  // Takes the reference while the scope is open, as `scope.tracker` leads to the thread's record.
  // The record itself outlives the scope and is freed when the thread ends.
  auto take_record = [&](RecordAllocator::Reference* ref) {
    ActivityScope scope;
    ActivityScope::BeginEventWait(&scope, GetCallerAddress(), nullptr);
    *ref = recorder_->allocator()->ReferenceOf(scope.tracker->header(), kThreadRecordType);
    LockActivity::End(&scope);
  };
  // The join matters: the first thread must have ended and given its record back before the second
  // one asks for one.
  std::thread(take_record, &first_ref).join();
  ASSERT_NE(first_ref, 0u);
  // Freed: complement type, payload cleared.
  EXPECT_EQ(recorder_->allocator()->TypeOf(first_ref), ~kThreadRecordType);
  EXPECT_EQ(recorder_->thread_count(), 0);
  RecordAllocator::Reference second_ref = 0;
  std::thread(take_record, &second_ref).join();
  // An equal reference shows that the freed record was taken again instead of new space being
  // allocated.
  EXPECT_EQ(second_ref, first_ref);
}

TEST_F(ActivityRecorderTest, LogMessagesBecomeIterableRecords) {
  recorder_->RecordLogMessage("disk full");
  RecordAllocator::Iterator it(recorder_->allocator());
  // The payload is then requested with 10 bytes: the nine characters of the message and its
  // terminating zero.
  RecordAllocator::Reference ref = it.NextOfType(kLogMessageRecordType);
  ASSERT_NE(ref, 0u);
  EXPECT_STREQ(
      static_cast<const char*>(recorder_->allocator()->PayloadOf(ref, kLogMessageRecordType, 10)),
      "disk full");
}

// Holds what the last exit callback delivered; `calls` tells a missing or repeated run from a
// correct one.
struct ExitReport {
  int calls = 0;
  int64_t process_id = 0;
  int32_t exit_code = 0;
  int64_t integer = 0;
  std::string command_line;
  std::map<std::string, ActivityNamedValues::TypedValue> data;
};

// `report` is the bound first argument and the rest comes from the recorder. It is a raw pointer,
// so the report must outlive every run of the callback.
void OnExit(ExitReport* report, int64_t process_id, WallTime, int32_t exit_code, int64_t integer,
            const std::string& command_line,
            const std::map<std::string, ActivityNamedValues::TypedValue>& data) {
  ++report->calls;
  report->process_id = process_id;
  report->exit_code = exit_code;
  report->integer = integer;
  report->command_line = command_line;
  report->data = data;
}

// Launches reported through the process hooks reach the recorder, in both forms.
TEST_F(ActivityRecorderTest, ProcessHooksReportLaunchesAndExits) {
  ExitReport report;
  recorder_->SetProcessExitCallback(BindRepeating(&OnExit, &report));
  const ProcessActivityHooks* hooks = GetProcessActivityHooks();
  ASSERT_NE(hooks, nullptr);
  // This form takes a whole command line, the shell form below takes program and arguments apart
  // and joins them with a space. Both arrive as UTF-16 and are reported as UTF-8.
  hooks->record_launch(31, u"/bin/kiln --type=page");
  hooks->record_exit(31, 0);
  EXPECT_EQ(report.command_line, "/bin/kiln --type=page");
  hooks->record_shell_launch(32, u"/usr/bin/env", u"--version");
  hooks->record_exit(32, 2);
  EXPECT_EQ(report.command_line, "/usr/bin/env --version");
  EXPECT_EQ(report.exit_code, 2);
}

// Writes a process-data record as a child process `pid` would have, stamped at `stamp`.
RecordAllocator::Reference WriteChildRecord(RecordAllocator* allocator, uint32_t type, int64_t pid,
                                            int64_t stamp, int32_t integer) {
  RecordAllocator::Reference ref = allocator->Allocate(256, type);
  auto* owner = static_cast<OwningProcess*>(allocator->PayloadOf(ref, type, 256));
  owner->process_id = pid;
  owner->create_stamp = stamp;
  // Any non-zero id completes the block; it is written last because readers judge the block by it.
  owner->data_id = 77;
  ActivityNamedValues values(owner, 256);
  values.SetInt(ActivityRecorder::kProcessIntegerKey, integer);
  values.SetString("text.role", "renderer");
  // The record can be found by walking the segment only once it is enqueued, so it is filled in
  // first.
  allocator->Enqueue(ref);
  return ref;
}

TEST_F(ActivityRecorderTest, ChildExitHandsOverItsDataAndFreesItsRecords) {
  ExitReport report;
  recorder_->SetProcessExitCallback(BindRepeating(&OnExit, &report));
  recorder_->RecordProcessLaunch(4242, u"first --x");
  recorder_->RecordProcessLaunch(4242, u"C:\\Program Files\\app.exe", u"--type=gpu");
  // One millisecond (1000 microseconds) in the past, so the stamp is sure to lie before the exit
  // recorded below.
  int64_t before = WallTime::Now().ToMicrosecondsSince1601() - 1000;
  RecordAllocator* allocator = recorder_->allocator();
  RecordAllocator::Reference data_ref =
      WriteChildRecord(allocator, kProcessDataRecordType, 4242, before, 3);
  RecordAllocator::Reference thread_ref = allocator->Allocate(600, kThreadRecordType);
  auto* owner =
      static_cast<OwningProcess*>(allocator->PayloadOf(thread_ref, kThreadRecordType, 24));
  owner->process_id = 4242;
  owner->create_stamp = before;
  owner->data_id = 78;
  allocator->Enqueue(thread_ref);
  // A later process that reused the id: stamped after the exit, kept.
  RecordAllocator::Reference later_ref = WriteChildRecord(
      allocator, kProcessDataRecordType, 4242, WallTime::Max().ToMicrosecondsSince1601(), 9);

  // No runner was given with the callback, so the clean-up has finished when this call returns.
  recorder_->RecordProcessExit(4242, 17);
  ASSERT_EQ(report.calls, 1);
  EXPECT_EQ(report.process_id, 4242);
  EXPECT_EQ(report.exit_code, 17);
  // The value 3 comes from the earlier record; 9 would mean that the later process's data had been
  // handed over.
  EXPECT_EQ(report.integer, 3);
  // Only the last launch record is kept; a path with a space is quoted.
  EXPECT_EQ(report.command_line, "\"C:\\Program Files\\app.exe\" --type=gpu");
  EXPECT_EQ(report.data["text.role"].bytes, "renderer");
  EXPECT_EQ(allocator->TypeOf(data_ref), ~kProcessDataRecordType);
  EXPECT_EQ(allocator->TypeOf(thread_ref), ~kThreadRecordType);
  EXPECT_EQ(allocator->TypeOf(later_ref), kProcessDataRecordType);

  // An exit without a launch record runs with an empty command line.
  recorder_->RecordProcessExit(5151, 0);
  EXPECT_EQ(report.calls, 2);
  EXPECT_EQ(report.command_line, "");
  // The report is reused, so 0 replaces the 3 left by the previous exit.
  EXPECT_EQ(report.integer, 0);
}

TEST_F(ActivityRecorderTest, ExitsFromOtherSequencesAreHandledOnTheExitRunner) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  LoopRun run;
  ExitReport report;
  recorder_->SetProcessExitCallback(BindRepeating(&OnExit, &report), loop.task_runner());
  recorder_->RecordProcessLaunch(777, u"child --x");
  std::thread([&] { recorder_->RecordProcessExit(777, 4); }).join();
  // The other thread has been joined, yet nothing has run: its exit was only posted to the loop's
  // runner.
  EXPECT_EQ(report.calls, 0);
  // Queued behind the clean-up, so the callback runs before the loop quits.
  loop.task_runner()->PostTask(KILN_FROM_HERE, run.QuitCallback());
  run.Run();
  EXPECT_EQ(report.calls, 1);
  EXPECT_EQ(report.exit_code, 4);
  EXPECT_EQ(report.command_line, "child --x");
  // On the runner's own sequence the clean-up runs at once.
  recorder_->RecordProcessExit(778, 5);
  EXPECT_EQ(report.calls, 2);
}

TEST_F(ActivityRecorderTest, ProcessDataIsInTheSegment) {
  recorder_->SetProcessInteger(-5);
  recorder_->SetProcessText("channel", "beta");
  RecordAllocator::Iterator it(recorder_->allocator());
  RecordAllocator::Reference ref = it.NextOfType(kProcessDataRecordType);
  ASSERT_NE(ref, 0u);
  // The size comes from the record itself, so the reader covers the whole payload.
  uint32_t size = recorder_->allocator()->PayloadSize(ref);
  ActivityNamedValues reader(recorder_->allocator()->PayloadOf(ref, kProcessDataRecordType, size),
                             size);
  std::map<std::string, ActivityNamedValues::TypedValue> data;
  ASSERT_TRUE(reader.Snapshot(&data));
  EXPECT_EQ(static_cast<int64_t>(data[ActivityRecorder::kProcessIntegerKey].number), -5);
  // `SetProcessText` stores its value under the key with "text." put in front.
  EXPECT_EQ(data["text.channel"].bytes, "beta");
  EXPECT_EQ(std::strlen(ActivityRecorder::kProcessIntegerKey), 13u);
}

}  // namespace
}  // namespace base
