/*
 * Gives each thread a tracker on demand through one shared thread slot and turns its state into
 * snapshots. The first switch to a tracking mode allocates the slot before storing the mode; after
 * that a tracker is built the first time a thread asks for one. A snapshot gets the thread name
 * first, then frames as the mode directs, and last the type name.
 */
#include "base/threads/thread_context_tracker.h"

#include <execinfo.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "base/threads/thread_slot.h"

namespace base {

constinit std::atomic<int32_t> internal::g_context_tracking_mode{0};

namespace {

constinit ThreadSlot g_tracker_slot;
constinit std::atomic<bool> g_tracker_slot_allocated{false};

// The cell's value while this thread's tracker is being built.
void* const kTrackerBeingCreated = reinterpret_cast<void*>(~uintptr_t{0});

void DestroyTracker(void* tracker) { delete static_cast<ThreadContextTracker*>(tracker); }

// A name made for a thread that has none. Snapshots may be read after the thread ended, so the
// names live for the process: each is pushed onto one list that stays reachable from here.
struct MadeThreadName {
  MadeThreadName* next;
  char text[16];
};
constinit std::atomic<MadeThreadName*> g_made_names{nullptr};

const char* MakeThreadNameFromId() {
  auto* name = new MadeThreadName;
  snprintf(name->text, sizeof(name->text), "%d", static_cast<int>(gettid()));
  name->next = g_made_names.load(std::memory_order_relaxed);
  // A failed exchange reloads the current head into name->next, so the empty loop body only has to
  // try again. The release order publishes the node's contents along with its address.
  while (!g_made_names.compare_exchange_weak(name->next, name, std::memory_order_release,
                                             std::memory_order_relaxed)) {
  }
  return name->text;
}

}  // namespace

void SetContextTrackingMode(ContextTrackingMode mode) {
  // The exchange lets exactly one caller allocate, however often tracking is switched; turning it
  // off keeps the slot and the trackers.
  if (mode != ContextTrackingMode::kOff && !g_tracker_slot_allocated.exchange(true)) {
    g_tracker_slot.Allocate(&DestroyTracker);
  }
  internal::g_context_tracking_mode.store(static_cast<int32_t>(mode), std::memory_order_relaxed);
}

ThreadContextTracker* GetThreadContextTracker() {
  if (!g_tracker_slot.initialized()) return nullptr;
  void* value = g_tracker_slot.Get();
  if (value == kTrackerBeingCreated) return nullptr;
  if (value != nullptr) return static_cast<ThreadContextTracker*>(value);
  // A request made on this thread while the constructor runs, for example from an allocation hook,
  // meets the marker and gets null instead of starting a second tracker.
  g_tracker_slot.Set(kTrackerBeingCreated);
  auto* tracker = new ThreadContextTracker;
  g_tracker_slot.Set(tracker);
  return tracker;
}

ThreadContextTracker::ThreadContextTracker() {
  // Reserved up front: task names are capped at 16 and so never reallocate, frames not until past
  // 128.
  pseudo_stack_.reserve(128);
  task_names_.reserve(kMaxTaskNames);
}

void ThreadContextTracker::SetThreadName(const char* name) {
  if (GetContextTrackingMode() == ContextTrackingMode::kOff || name == nullptr) return;
  if (ThreadContextTracker* tracker = GetThreadContextTracker()) tracker->thread_name_ = name;
}

bool ThreadContextTracker::TakeSnapshot(ContextSnapshot* snapshot) {
  if (ignore_depth_ != 0) return false;
  ContextTrackingMode mode = GetContextTrackingMode();

  if (thread_name_ == nullptr) {
    // Making the name allocates, and a snapshot requested from inside that allocation is refused
    // by the depth test above.
    BeginIgnoredWork();
    thread_name_ = MakeThreadNameFromId();
    EndIgnoredWork();
  }

  size_t count = 0;
  if (thread_name_ != nullptr) {
    snapshot->entries[count++] = {ContextSnapshotEntry::kThreadName, thread_name_};
  }
  snapshot->count = count;
  switch (mode) {
    case ContextTrackingMode::kPseudoStack:
      for (const Frame& frame : pseudo_stack_) {
        // With the thread name in entry 0, 47 frames fit; those nearest the top of a deeper stack
        // are left out.
        if (snapshot->count == ContextSnapshot::kMaxEntries) break;
        snapshot->entries[snapshot->count++] = {ContextSnapshotEntry::kTraceEventName, frame.name};
      }
      break;
    case ContextTrackingMode::kNativeStack: {
      void* frames[ContextSnapshot::kMaxEntries];
      // The innermost frame comes first; with 48 captured and 47 entries free, it is the one
      // dropped.
      int captured = backtrace(frames, ContextSnapshot::kMaxEntries);
      AppendNativeFrames(snapshot, frames, captured > 0 ? static_cast<size_t>(captured) : 0);
      break;
    }
    case ContextTrackingMode::kOff:
      break;
  }

  if (!task_names_.empty()) {
    snapshot->type_name = task_names_.back();
  } else if (!pseudo_stack_.empty()) {
    snapshot->type_name = pseudo_stack_.back().category;
  } else {
    snapshot->type_name = nullptr;
  }
  return true;
}

void ThreadContextTracker::AppendNativeFrames(ContextSnapshot* snapshot, const void* const* frames,
                                              size_t frame_count) {
  size_t free_entries = ContextSnapshot::kMaxEntries - snapshot->count;
  // The loop counts down from the outermost frame: 60 frames with 47 entries free give a stop of
  // 13, so frames[59] to frames[13] are stored.
  size_t stop = frame_count > free_entries ? frame_count - free_entries : 0;
  for (size_t i = frame_count; i > stop; --i) {
    snapshot->entries[snapshot->count++] = {ContextSnapshotEntry::kProgramCounter, frames[i - 1]};
  }
}

}  // namespace base
