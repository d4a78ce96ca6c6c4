// What the handle tracker shares with its tests.

#ifndef BASE_PROCESS_INTERNAL_HANDLE_TRACKER_INTERNAL_H_
#define BASE_PROCESS_INTERNAL_HANDLE_TRACKER_INTERNAL_H_

#include "base/process/handle_tracker.h"

namespace base::internal {

// How GetHandleTracker installs a tracker for the accessor it found in the executable (null when
// it found none): `existing` is the tracker to share, or null for a new one with `enabled`.
struct HandleTrackerChoice {
  HandleTracker* existing;
  bool enabled;
};
HandleTrackerChoice ChooseHandleTracker(HandleTrackerAccessor executable_accessor);

// The close that HandleTracker::CloseHandle performs: 0 on success, -1 on failure. It is the
// Windows layer's CloseHandle unless a test replaces it.
using CloseDescriptorFunction = int (*)(int descriptor);
extern CloseDescriptorFunction g_close_descriptor;

}  // namespace base::internal

#endif  // BASE_PROCESS_INTERNAL_HANDLE_TRACKER_INTERNAL_H_
