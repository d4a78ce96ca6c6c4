/*
 * Keeps a map from descriptor to owner and traps on a report that contradicts it. Hooks installed
 * by a static initialiser carry the reports of OwnedOsHandle to the process's tracker, which is
 * chosen and installed on first use. Starting and stopping edit the map under one lock. A close
 * leaves the map alone and marks its thread instead, so that a report coming from inside that
 * close is ignored. Errors end in Trap, which does not return.
 */
#include "base/process/handle_tracker.h"

#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <atomic>

#include "base/memory/keep_alive.h"
#include "base/os/handle_tracking_hooks.h"
#include "base/sync/held_lock.h"

#include "base/process/internal/handle_tracker_internal.h"
#include "base/process/internal/signal_safe_symbolizer.h"
#include "win/kernel/handles.h"

namespace base {

namespace internal {

namespace {
// Closes through the Windows layer, which also forgets the kernel object a descriptor of its own
// stood for.
int CloseThroughWindowsLayer(int descriptor) { return win::CloseHandle(descriptor) ? 0 : -1; }
}  // namespace

CloseDescriptorFunction g_close_descriptor = &CloseThroughWindowsLayer;

HandleTrackerChoice ChooseHandleTracker(HandleTrackerAccessor executable_accessor) {
  if (executable_accessor == nullptr) return {nullptr, false};
  // Calling this module's own accessor from here would enter GetHandleTracker again with no
  // tracker installed yet, and so on without end. The null result makes InstallHandleTracker build
  // the enabled tracker instead.
  if (executable_accessor == &KilnGetHandleTrackerExport) return {nullptr, true};
  return {executable_accessor(), false};
}

}  // namespace internal

namespace {

// Set at most once, under g_tracker_lock, and never cleared, so after one non-null load
// GetHandleTracker needs no lock.
std::atomic<HandleTracker*> g_process_tracker{nullptr};

// The lock of every tracker's bookkeeping and of installation. A zero word is an unlocked lock, so
// it needs no construction and is never torn down.
LockWord g_tracker_lock;

// What the closing marker holds on a thread while the tracker closes a handle there.
void* const kClosingMark = reinterpret_cast<void*>(1);

HandleTrackerAccessor FindExecutableAccessor() {
  void* executable = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
  if (executable == nullptr) return nullptr;
  auto accessor =
      reinterpret_cast<HandleTrackerAccessor>(dlsym(executable, kHandleTrackerExportName));
  dlclose(executable);
  return accessor;
}

}  // namespace

HandleTracker::HandleTracker(bool enabled)
    : creation_stack_(CallStackCapture::StackTrace()), enabled_(enabled), lock_(&g_tracker_lock) {
  closing_marker_.Allocate();
}

HandleTracker::~HandleTracker() { closing_marker_.Free(); }

// Leaves handles_ alone, so the owner has to call StopTracking itself. If descriptor 7 were closed
// with its entry still there, the kernel could give 7 to the next open, and StartTracking for the
// new owner would trap.
bool HandleTracker::CloseHandle(TrackedHandle handle) {
  int result;
  if (enabled_) {
    closing_marker_.Set(kClosingMark);
    result = internal::g_close_descriptor(static_cast<int>(handle));
    closing_marker_.Set(nullptr);
  } else {
    result = internal::g_close_descriptor(static_cast<int>(handle));
  }
  // A disabled tracker traps here too, since this check does not look at enabled_.
  if (result != 0) Trap("closing the handle failed", handle, nullptr);
  return true;
}

void HandleTracker::StartTracking(TrackedHandle handle, const void* owner,
                                  const void* first_program_counter,
                                  const void* second_program_counter) {
  if (!enabled_) return;
  HandleInfo info;
  info.owner = owner;
  info.first_program_counter = first_program_counter;
  info.second_program_counter = second_program_counter;
  info.stack = CallStackCapture::StackTrace();
  info.thread_id = static_cast<uint32_t>(gettid());
  // The record, stack walk included, is complete before the lock is taken, so that walk does not
  // keep other threads waiting.
  HeldLock hold(lock_);
  auto [entry, inserted] = handles_.emplace(handle, info);
  if (!inserted) {
    // The copy puts the record in this frame, where a dump of the stack includes it; the map's own
    // entry is on the heap.
    HandleInfo first_owner = entry->second;
    Trap("the handle is owned already", handle, &first_owner);
  }
}

void HandleTracker::StopTracking(TrackedHandle handle, const void* owner,
                                 const void* first_program_counter,
                                 const void* second_program_counter) {
  if (!enabled_) return;
  HeldLock hold(lock_);
  auto entry = handles_.find(handle);
  if (entry == handles_.end()) Trap("the handle is not tracked", handle, nullptr);
  if (entry->second.owner != owner) {
    HandleInfo real_owner = entry->second;
    Trap("the handle is owned by another object", handle, &real_owner);
  }
  handles_.erase(entry);
}

void HandleTracker::Disable() { enabled_ = false; }

void HandleTracker::OnHandleBeingClosed(TrackedHandle handle) {
  // The marker is per thread, so a close running on another thread does not excuse this one.
  if (!enabled_ || closing_marker_.Get() != nullptr) return;
  HeldLock hold(lock_);
  auto entry = handles_.find(handle);
  if (entry == handles_.end()) return;
  HandleInfo owner = entry->second;
  Trap("a tracked handle is closed behind its owner's back", handle, &owner);
}

uintptr_t HandleTracker::GetModule() {
  Dl_info info;
  if (dladdr(reinterpret_cast<const void*>(&KilnGetHandleTrackerExport), &info) == 0) return 0;
  return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

void HandleTracker::Trap(const char* what, TrackedHandle handle, const HandleInfo* info) {
  KeepAlive(info);
  KeepAlive(&creation_stack_);
  {
    // The inner block ends the writer's life before the stack is written. Trap never returns, so a
    // writer declared outside the block would never be destroyed.
    internal::SignalSafeWriter out(STDERR_FILENO);
    out.Text("Handle ownership error: ");
    out.Text(what);
    out.Text(" (handle ");
    out.Decimal(static_cast<uint64_t>(handle));
    out.Text(")\n");
    if (info != nullptr) {
      out.Text("Owner ");
      out.Hex(reinterpret_cast<uintptr_t>(info->owner));
      out.Text(" on thread ");
      out.Decimal(info->thread_id);
      out.Text(", taken at ");
      out.Hex(reinterpret_cast<uintptr_t>(info->first_program_counter));
      out.Text(" from ");
      out.Hex(reinterpret_cast<uintptr_t>(info->second_program_counter));
      out.Text("; owner's ");
    }
  }
  if (info != nullptr) info->stack.WriteToDescriptorSignalSafe(STDERR_FILENO);
  // Stops an attached debugger at this point; if execution is continued, the trap below still
  // keeps the function from returning.
  asm volatile("int3");
  __builtin_trap();
}

HandleTracker* GetHandleTracker() {
  HandleTracker* tracker = g_process_tracker.load(std::memory_order_acquire);
  if (tracker != nullptr) return tracker;
  internal::HandleTrackerChoice choice = internal::ChooseHandleTracker(FindExecutableAccessor());
  InstallHandleTracker(choice.existing, choice.enabled);
  // Loads again instead of using the choice, because another thread may have installed its tracker
  // since the first load.
  return g_process_tracker.load(std::memory_order_acquire);
}

void InstallHandleTracker(HandleTracker* existing, bool enabled) {
  HeldLock hold(&g_tracker_lock);
  if (g_process_tracker.load(std::memory_order_relaxed) != nullptr) return;
  HandleTracker* tracker = existing != nullptr ? existing : new HandleTracker(enabled);
  // Pairs with the acquire loads in GetHandleTracker, so a thread that sees the pointer also sees
  // the finished object.
  g_process_tracker.store(tracker, std::memory_order_release);
}

bool CloseHandleThroughTracker(TrackedHandle handle) {
  return GetHandleTracker()->CloseHandle(handle);
}

void StopTrackingHandle(TrackedHandle handle, const void* owner, const void* first_program_counter,
                        const void* second_program_counter) {
  GetHandleTracker()->StopTracking(handle, owner, first_program_counter, second_program_counter);
}

namespace {

// Every OwnedOsHandle reports to the process's tracker through these.
bool CloseThroughTracker(OsHandle handle) { return CloseHandleThroughTracker(handle); }
void StartTrackingThroughTracker(OsHandle handle, const void* owner, const void* pc1,
                                 const void* pc2) {
  GetHandleTracker()->StartTracking(handle, owner, pc1, pc2);
}
void StopTrackingThroughTracker(OsHandle handle, const void* owner, const void* pc1,
                                const void* pc2) {
  StopTrackingHandle(handle, owner, pc1, pc2);
}

constexpr HandleTrackingHooks kTrackerHooks = {&CloseThroughTracker, &StartTrackingThroughTracker,
                                               &StopTrackingThroughTracker};

// The hooks go in before main runs, so that no owner starts a handle the tracker never saw; the
// tracker itself is made on the first report.
[[maybe_unused]] const bool g_hooks_installed = [] {
  InstallHandleTrackingHooks(&kTrackerHooks);
  return true;
}();

}  // namespace

}  // namespace base

// FindExecutableAccessor looks this up with dlsym, so it needs C linkage for an unmangled name
// equal to kHandleTrackerExportName, and default visibility to be in the dynamic symbol table.
extern "C" __attribute__((visibility("default"))) base::HandleTracker*
KilnGetHandleTrackerExport() {
  return base::GetHandleTracker();
}
