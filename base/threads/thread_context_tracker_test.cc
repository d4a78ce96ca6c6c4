/*
 * Drives trackers through pushes, pops and snapshots in both tracking modes and checks what lands
 * in the entries and the type name. Tests that need clean stacks use a fresh thread or a local
 * tracker, because a thread's own tracker lives on between tests. AppendNativeFrames is also fed
 * made-up addresses, so that the frame count is exact.
 */
#include "base/threads/thread_context_tracker.h"

#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace base {
namespace {

// The mode is process-wide, so it is put back to off for the next test; the slot and existing
// trackers stay.
class ThreadContextTrackerTest : public testing::Test {
 protected:
  void TearDown() override { SetContextTrackingMode(ContextTrackingMode::kOff); }
};

TEST_F(ThreadContextTrackerTest, PseudoStackSnapshot) {
  SetContextTrackingMode(ContextTrackingMode::kPseudoStack);
  // A fresh thread, so the tracker starts without a thread name.
  std::thread([] {
    ThreadContextTracker* tracker = GetThreadContextTracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(GetThreadContextTracker(), tracker);

    tracker->PushFrame({"loop", "RunTask"});
    tracker->PushFrame({"io", "Read"});
    tracker->PushTaskName("file.cc");
    ContextSnapshot snapshot;
    ASSERT_TRUE(tracker->TakeSnapshot(&snapshot));
    ASSERT_EQ(snapshot.count, 3u);
    EXPECT_EQ(snapshot.entries[0].kind, ContextSnapshotEntry::kThreadName);
    // No name was set, so the snapshot made one from the id, and the tracker keeps it.
    EXPECT_EQ(static_cast<const char*>(snapshot.entries[0].value), std::to_string(gettid()));
    EXPECT_EQ(snapshot.entries[1].kind, ContextSnapshotEntry::kTraceEventName);
    EXPECT_STREQ(static_cast<const char*>(snapshot.entries[1].value), "RunTask");
    EXPECT_STREQ(static_cast<const char*>(snapshot.entries[2].value), "Read");
    EXPECT_STREQ(snapshot.type_name, "file.cc");

    tracker->PopTaskName();
    ASSERT_TRUE(tracker->TakeSnapshot(&snapshot));
    EXPECT_STREQ(snapshot.type_name, "io");  // no task name: the top frame's category
    tracker->PopFrame();
    tracker->PopFrame();
    ASSERT_TRUE(tracker->TakeSnapshot(&snapshot));
    // Just the thread name is left, and with both stacks empty the type name is null.
    EXPECT_EQ(snapshot.count, 1u);
    EXPECT_EQ(snapshot.type_name, nullptr);

    tracker->BeginIgnoredWork();
    EXPECT_FALSE(tracker->TakeSnapshot(&snapshot));
    tracker->EndIgnoredWork();

    ThreadContextTracker::SetThreadName("worker");
    ASSERT_TRUE(tracker->TakeSnapshot(&snapshot));
    EXPECT_STREQ(static_cast<const char*>(snapshot.entries[0].value), "worker");
  }).join();
}

TEST_F(ThreadContextTrackerTest, TaskNameStackHoldsSixteen) {
  SetContextTrackingMode(ContextTrackingMode::kPseudoStack);
  ThreadContextTracker tracker;
  tracker.PopTaskName();  // an empty stack ignores the pop
  const char* names[17];
  // The tracker keeps bare pointers, so the texts must stay in place while it is used; comparing
  // pointers below also shows that nothing was copied.
  std::string texts[17];
  for (int i = 0; i < 17; ++i) {
    texts[i] = "task" + std::to_string(i);
    names[i] = texts[i].c_str();
    tracker.PushTaskName(names[i]);
  }
  ContextSnapshot snapshot;
  ASSERT_TRUE(tracker.TakeSnapshot(&snapshot));
  EXPECT_EQ(snapshot.type_name, names[15]);  // the 17th push was ignored
  tracker.PopTaskName();
  ASSERT_TRUE(tracker.TakeSnapshot(&snapshot));
  EXPECT_EQ(snapshot.type_name, names[14]);
}

TEST_F(ThreadContextTrackerTest, EachThreadHasItsOwnTracker) {
  SetContextTrackingMode(ContextTrackingMode::kPseudoStack);
  ThreadContextTracker* mine = GetThreadContextTracker();
  ThreadContextTracker* theirs = nullptr;
  // This thread's tracker is still alive while the other one is made, so the addresses cannot
  // coincide. The other is destroyed when its thread ends, and just its address is compared
  // afterwards.
  std::thread([&] { theirs = GetThreadContextTracker(); }).join();
  EXPECT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
}

TEST_F(ThreadContextTrackerTest, NativeFramesKeepTheOutermostWhenSpaceRunsOut) {
  int fake_stack[60];
  const void* frames[60];
  for (int i = 0; i < 60; ++i) frames[i] = &fake_stack[i];  // frames[0] is the innermost

  ContextSnapshot snapshot;
  snapshot.count = 1;  // the thread name
  // 47 entries are free, so the frames run from frames[59] in entry 1 to frames[13] in entry 47,
  // and the 13 innermost are dropped.
  ThreadContextTracker::AppendNativeFrames(&snapshot, frames, 60);
  ASSERT_EQ(snapshot.count, ContextSnapshot::kMaxEntries);
  EXPECT_EQ(snapshot.entries[1].kind, ContextSnapshotEntry::kProgramCounter);
  EXPECT_EQ(snapshot.entries[1].value, frames[59]);
  EXPECT_EQ(snapshot.entries[47].value, frames[13]);

  // Rewinding the count is enough to reuse the snapshot, since appending starts there. Three
  // frames fit whole, in reverse order.
  snapshot.count = 1;
  ThreadContextTracker::AppendNativeFrames(&snapshot, frames, 3);
  ASSERT_EQ(snapshot.count, 4u);
  EXPECT_EQ(snapshot.entries[1].value, frames[2]);
  EXPECT_EQ(snapshot.entries[3].value, frames[0]);
}

TEST_F(ThreadContextTrackerTest, NativeStackSnapshotHoldsReturnAddresses) {
  SetContextTrackingMode(ContextTrackingMode::kNativeStack);
  ContextSnapshot snapshot;
  ASSERT_TRUE(GetThreadContextTracker()->TakeSnapshot(&snapshot));
  // The thread name and at least two return addresses.
  ASSERT_GE(snapshot.count, 3u);
  for (uint64_t i = 1; i < snapshot.count; ++i) {
    EXPECT_EQ(snapshot.entries[i].kind, ContextSnapshotEntry::kProgramCounter);
    EXPECT_NE(snapshot.entries[i].value, nullptr);
  }
}

}  // namespace
}  // namespace base
