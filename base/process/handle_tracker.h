// Who owns which operating-system handle: the process-wide bookkeeping that catches ownership
// errors where they happen.
//
//   base::HandleTracker* tracker = base::GetHandleTracker();
//   tracker->StartTracking(fd, this, pc, base::GetCallerAddress());  // ownership begins
//   tracker->StopTracking(fd, this, pc, base::GetCallerAddress());   // ownership ends
//   tracker->CloseHandle(fd);                                        // closed through it
//
// Every handle held by an OwnedOsHandle is reported here when ownership starts and ends, and is
// closed through the tracker. On Linux a handle is a file descriptor; 0 and -1 never name one we
// own (descriptors 0 to 2 stay open from start-up). The tracker stops the process with a trap
// when a handle is owned twice, released by an object that does not own it, released without
// being tracked, or reported closed behind its owner's back. Before trapping it keeps the
// evidence (the owner, both program counters, the owning thread and its stack, and the tracker's
// own creation stack) on the stack for a crash dump, and writes it to standard error.
//
// The executable exports an accessor (kHandleTrackerExportName): a library linked into another
// module finds it and shares the executable's tracker; a module whose executable exports none
// keeps a disabled tracker of its own. Only the executable's own tracker checks anything. All
// operations may be called from any thread; the bookkeeping is serialised by one lock.

#ifndef BASE_PROCESS_HANDLE_TRACKER_H_
#define BASE_PROCESS_HANDLE_TRACKER_H_

#include <stdint.h>

#include <unordered_map>

#include "base/process/call_stack_capture.h"
#include "base/sync/lock_word.h"
#include "base/threads/thread_slot.h"

namespace base {

// A file descriptor as the tracker keys it (pointer-sized, as owners store it).
using TrackedHandle = intptr_t;

struct HandleInfo {
  const void* owner = nullptr;
  // The return address inside the operation that took ownership.
  const void* first_program_counter = nullptr;
  // The caller address the owner passed.
  const void* second_program_counter = nullptr;
  CallStackCapture stack;
  uint32_t thread_id = 0;
};

class HandleTracker {
 public:
  // A tracker that checks only when `enabled`. Made by InstallHandleTracker; tests make their own.
  explicit HandleTracker(bool enabled);
  virtual ~HandleTracker();
  HandleTracker(const HandleTracker&) = delete;
  HandleTracker& operator=(const HandleTracker&) = delete;

  // Closes the handle (marking the calling thread meanwhile, so that the report of this very close
  // is not taken for a foreign one). A failed close is a program error and traps. Gives true.
  virtual bool CloseHandle(TrackedHandle handle);
  // Ownership of `handle` begins for `owner`. Traps when it is tracked already.
  virtual void StartTracking(TrackedHandle handle, const void* owner,
                             const void* first_program_counter, const void* second_program_counter);
  // Ownership ends. Traps when the handle is not tracked or is tracked for another owner. The
  // program counters are not compared.
  virtual void StopTracking(TrackedHandle handle, const void* owner,
                            const void* first_program_counter, const void* second_program_counter);
  // Makes every later operation but CloseHandle do nothing. Nothing is freed.
  virtual void Disable();
  // Told by whatever closes a handle that was not made through an owner, just before the close.
  // Traps when the handle is tracked, unless this thread is inside CloseHandle.
  virtual void OnHandleBeingClosed(TrackedHandle handle);
  // The load address of the module that holds this tracker.
  virtual uintptr_t GetModule();

 private:
  // Stops the process after putting `info` (when given) and the creation stack where a crash
  // dump finds them and describing the error on standard error.
  [[noreturn]] void Trap(const char* what, TrackedHandle handle, const HandleInfo* info);

  CallStackCapture creation_stack_;
  bool enabled_;
  // Set on a thread while CloseHandle closes a handle on it.
  ThreadSlot closing_marker_;
  LockWord* lock_;
  std::unordered_map<TrackedHandle, HandleInfo> handles_;
};

// The name under which the executable exports its accessor.
inline constexpr char kHandleTrackerExportName[] = "KilnGetHandleTrackerExport";

using HandleTrackerAccessor = HandleTracker* (*)();

// The process's tracker, installed on first use: the executable's own (enabled) when the
// executable exports this module's accessor, the one another module's accessor gives, or a
// disabled one when there is no accessor.
HandleTracker* GetHandleTracker();

// Installs `existing`, or a new tracker with `enabled` when it is null, unless a tracker is
// installed already (the first one wins).
void InstallHandleTracker(HandleTracker* existing, bool enabled);

// Shorthands for the installed tracker's operations.
bool CloseHandleThroughTracker(TrackedHandle handle);
void StopTrackingHandle(TrackedHandle handle, const void* owner, const void* first_program_counter,
                        const void* second_program_counter);

}  // namespace base

// The accessor the executable exports: the process's tracker, installed first when needed.
extern "C" base::HandleTracker* KilnGetHandleTrackerExport();

#endif  // BASE_PROCESS_HANDLE_TRACKER_H_
