#include "base/process/handle_tracker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "base/os/owned_os_handle.h"
#include "base/process/internal/handle_tracker_internal.h"
#include "win/kernel/synch.h"

namespace {

using base::HandleTracker;
using base::TrackedHandle;

int g_first_owner;
int g_second_owner;

TrackedHandle OpenSomething() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

__attribute__((noinline)) void TakeOwnershipHere(HandleTracker* tracker, TrackedHandle handle) {
  tracker->StartTracking(handle, &g_first_owner, __builtin_return_address(0), nullptr);
  asm volatile("" ::: "memory");
}

TEST(HandleTrackerTest, OwnershipCanEndAndBeginAgain) {
  HandleTracker tracker(true);
  TrackedHandle handle = OpenSomething();
  tracker.StartTracking(handle, &g_first_owner, nullptr, nullptr);
  tracker.StopTracking(handle, &g_first_owner, nullptr, nullptr);
  tracker.StartTracking(handle, &g_second_owner, nullptr, nullptr);
  tracker.StopTracking(handle, &g_second_owner, nullptr, nullptr);
  EXPECT_TRUE(tracker.CloseHandle(handle));
  EXPECT_EQ(fcntl(static_cast<int>(handle), F_GETFD), -1);  // really closed
}

TEST(HandleTrackerDeathTest, OwnershipErrorsTrapWithTheEvidence) {
  HandleTracker tracker(true);
  TrackedHandle handle = OpenSomething();
  // Owned twice: the report names the first owner and the stack that took it.
  EXPECT_DEATH(
      {
        TakeOwnershipHere(&tracker, handle);
        tracker.StartTracking(handle, &g_second_owner, nullptr, nullptr);
      },
      "the handle is owned already \\(handle [0-9]+\\)\nOwner 0x[0-9a-f]+ on thread [0-9]+.*"
      "TakeOwnershipHere");
  tracker.StartTracking(handle, &g_first_owner, nullptr, nullptr);
  EXPECT_DEATH(tracker.StopTracking(handle, &g_second_owner, nullptr, nullptr),
               "owned by another object");
  EXPECT_DEATH(tracker.StopTracking(handle + 1000, &g_first_owner, nullptr, nullptr),
               "the handle is not tracked");
  tracker.StopTracking(handle, &g_first_owner, nullptr, nullptr);
  tracker.CloseHandle(handle);
  // Closing what is not open (any more) is a program error too.
  EXPECT_DEATH(tracker.CloseHandle(handle), "closing the handle failed");
}

TEST(HandleTrackerDeathTest, ForeignCloseOfATrackedHandleTraps) {
  HandleTracker tracker(true);
  TrackedHandle handle = OpenSomething();
  tracker.StartTracking(handle, &g_first_owner, nullptr, nullptr);
  EXPECT_DEATH(tracker.OnHandleBeingClosed(handle), "closed behind its owner's back");
  // Another thread's close through the tracker does not hide this thread's foreign close.
  EXPECT_DEATH(
      {
        TrackedHandle other = OpenSomething();
        std::thread closer([&] { tracker.CloseHandle(other); });
        closer.join();
        tracker.OnHandleBeingClosed(handle);
      },
      "closed behind its owner's back");
  tracker.StopTracking(handle, &g_first_owner, nullptr, nullptr);
  tracker.CloseHandle(handle);
}

HandleTracker* g_reporting_tracker = nullptr;
int ReportingClose(int descriptor) {
  // What a layer that reports every close would do: tell the tracker, then close.
  g_reporting_tracker->OnHandleBeingClosed(descriptor);
  return close(descriptor);
}

TEST(HandleTrackerTest, ReportOfTheTrackersOwnCloseIsIgnored) {
  HandleTracker tracker(true);
  g_reporting_tracker = &tracker;
  base::internal::CloseDescriptorFunction original = base::internal::g_close_descriptor;
  base::internal::g_close_descriptor = &ReportingClose;
  TrackedHandle handle = OpenSomething();
  tracker.StartTracking(handle, &g_first_owner, nullptr, nullptr);
  // The owner closes while its handle is still tracked: the report comes from inside CloseHandle.
  EXPECT_TRUE(tracker.CloseHandle(handle));
  base::internal::g_close_descriptor = original;
  tracker.StopTracking(handle, &g_first_owner, nullptr, nullptr);
}

TEST(HandleTrackerTest, DisabledTrackerChecksNothingButStillCloses) {
  HandleTracker tracker(true);
  TrackedHandle handle = OpenSomething();
  tracker.StartTracking(handle, &g_first_owner, nullptr, nullptr);
  tracker.Disable();
  tracker.StartTracking(handle, &g_second_owner, nullptr, nullptr);
  tracker.StopTracking(handle + 1000, &g_second_owner, nullptr, nullptr);
  tracker.OnHandleBeingClosed(handle);
  EXPECT_TRUE(tracker.CloseHandle(handle));
  EXPECT_EQ(fcntl(static_cast<int>(handle), F_GETFD), -1);
}

HandleTracker* g_shared_tracker = nullptr;
HandleTracker* OtherModulesAccessor() { return g_shared_tracker; }

TEST(HandleTrackerTest, ProcessTrackerFollowsTheExecutablesAccessor) {
  // This executable exports this module's accessor: its tracker is the enabled one.
  base::HandleTracker* tracker = base::GetHandleTracker();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(base::GetHandleTracker(), tracker);
  EXPECT_EQ(KilnGetHandleTrackerExport(), tracker);
  EXPECT_NE(tracker->GetModule(), 0u);
  base::internal::HandleTrackerChoice own =
      base::internal::ChooseHandleTracker(&KilnGetHandleTrackerExport);
  EXPECT_EQ(own.existing, nullptr);
  EXPECT_TRUE(own.enabled);

  // No accessor in the executable: a disabled tracker of our own.
  base::internal::HandleTrackerChoice none = base::internal::ChooseHandleTracker(nullptr);
  EXPECT_EQ(none.existing, nullptr);
  EXPECT_FALSE(none.enabled);

  // Another module's accessor: its tracker is shared.
  HandleTracker shared(true);
  g_shared_tracker = &shared;
  EXPECT_EQ(base::internal::ChooseHandleTracker(&OtherModulesAccessor).existing, &shared);

  // Once installed, the first tracker wins.
  base::InstallHandleTracker(&shared, true);
  EXPECT_EQ(base::GetHandleTracker(), tracker);
}

TEST(HandleTrackerDeathTest, OwnedHandlesCloseThroughTheTracker) {
  // An event of the Windows layer, owned and closed: the tracker's close lets the layer forget it.
  base::OwnedOsHandle owner;
  owner.Set(win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, nullptr));
  ASSERT_TRUE(owner.IsValid());
  const base::OsHandle event = owner.Get();
  EXPECT_TRUE(win::SetEvent(event));
  // Owned by the holder: another owner may not take it.
  EXPECT_DEATH(base::GetHandleTracker()->StartTracking(event, &g_second_owner, nullptr, nullptr),
               "owned already");
  owner.Close();
  EXPECT_FALSE(win::SetEvent(event));
  EXPECT_EQ(fcntl(event, F_GETFD), -1);
}

TEST(HandleTrackerDeathTest, ProcessTrackerIsEnabled) {
  TrackedHandle handle = OpenSomething();
  base::GetHandleTracker()->StartTracking(handle, &g_first_owner, nullptr, nullptr);
  EXPECT_DEATH(base::StopTrackingHandle(handle, &g_second_owner, nullptr, nullptr),
               "owned by another object");
  base::StopTrackingHandle(handle, &g_first_owner, nullptr, nullptr);
  EXPECT_TRUE(base::CloseHandleThroughTracker(handle));
}

}  // namespace
