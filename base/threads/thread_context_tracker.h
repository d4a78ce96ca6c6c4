// ThreadContextTracker: the per-thread record of what a thread is working on (the names of the
// tasks it runs and the trace frames it is inside), which memory-dump providers snapshot to
// attribute work to a context.
//
//   base::SetContextTrackingMode(base::ContextTrackingMode::kPseudoStack);   // once, at start-up
//   if (base::GetContextTrackingMode() != base::ContextTrackingMode::kOff) {
//     if (auto* tracker = base::GetThreadContextTracker()) tracker->PushTaskName(file_name);
//   }
//   base::ContextSnapshot snapshot;
//   if (tracker->TakeSnapshot(&snapshot)) { ... snapshot.entries[0 .. snapshot.count) ... }
//
// Each thread has its own tracker, created on first request and destroyed when the thread ends
// (through a ThreadSlot). A tracker is used only by its own thread. The texts it keeps are
// pointers to constant program data and are never copied, except the generated thread name.

#ifndef BASE_THREADS_THREAD_CONTEXT_TRACKER_H_
#define BASE_THREADS_THREAD_CONTEXT_TRACKER_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <vector>

namespace base {

enum class ContextTrackingMode : int32_t {
  kOff = 0,
  kPseudoStack = 1,
  kNativeStack = 2,
};

// Sets the process-wide mode; the first call that turns tracking on also allocates the trackers'
// slot. The mode is read without a lock by every thread.
void SetContextTrackingMode(ContextTrackingMode mode);
inline ContextTrackingMode GetContextTrackingMode();

struct ContextSnapshotEntry {
  enum Kind : int64_t {
    kTraceEventName = 0,
    kThreadName = 1,
    kProgramCounter = 2,
  };
  int64_t kind;
  const void* value;
};

struct ContextSnapshot {
  static constexpr size_t kMaxEntries = 48;
  ContextSnapshotEntry entries[kMaxEntries];
  uint64_t count;
  const char* type_name;
};

class ThreadContextTracker {
 public:
  struct Frame {
    const char* category;
    const char* name;
  };

  static constexpr size_t kMaxTaskNames = 16;

  ThreadContextTracker();
  ThreadContextTracker(const ThreadContextTracker&) = delete;
  ThreadContextTracker& operator=(const ThreadContextTracker&) = delete;

  // Trace frames, pushed and popped in pairs by the trace recorder around scoped events.
  void PushFrame(Frame frame) { pseudo_stack_.push_back(frame); }
  void PopFrame() {
    if (!pseudo_stack_.empty()) pseudo_stack_.pop_back();
  }
  size_t pseudo_stack_depth() const { return pseudo_stack_.size(); }

  // Task names, pushed and popped in pairs while context tracking is on. A push beyond 16 names is
  // ignored; a pop of an empty stack does nothing.
  void PushTaskName(const char* name) {
    if (task_names_.size() < kMaxTaskNames) task_names_.push_back(name);
  }
  void PopTaskName() {
    if (!task_names_.empty()) task_names_.pop_back();
  }
  size_t task_name_count() const { return task_names_.size(); }
  const char* top_task_name() const { return task_names_.empty() ? nullptr : task_names_.back(); }

  // Work that must not be attributed (the tracker's own allocations, the trace recorder making a
  // thread's event buffer) is bracketed by these; snapshots are refused inside.
  void BeginIgnoredWork() { ++ignore_depth_; }
  void EndIgnoredWork() { --ignore_depth_; }

  // When tracking is on and `name` is not null, names the calling thread's tracker.
  static void SetThreadName(const char* name);
  const char* thread_name() const { return thread_name_; }

  // Fills `snapshot`: the thread name (generated from the thread id when none was set), then the
  // trace-frame names from the bottom (pseudo-stack mode) or the return addresses of the current
  // stack, outermost first (native-stack mode); the type name is the top task name, else the top
  // frame's category, else null. False (nothing filled) inside ignored work.
  bool TakeSnapshot(ContextSnapshot* snapshot);

  // Appends captured return addresses (`frames[0]` innermost) to the entries filled so far:
  // outermost first, as many as fit, so the outermost frames survive when space runs out.
  static void AppendNativeFrames(ContextSnapshot* snapshot, const void* const* frames,
                                 size_t frame_count);

 private:
  std::vector<Frame> pseudo_stack_;
  const char* thread_name_ = nullptr;
  std::vector<const char*> task_names_;
  int32_t ignore_depth_ = 0;
};

// The calling thread's tracker, created on first request; null while tracking has never been
// turned on, and null for requests made while the tracker itself is being created.
ThreadContextTracker* GetThreadContextTracker();

namespace internal {
// The mode as a number; read inline by every task run, so that tracking off costs one load.
extern constinit std::atomic<int32_t> g_context_tracking_mode;
}  // namespace internal

inline ContextTrackingMode GetContextTrackingMode() {
  return static_cast<ContextTrackingMode>(
      internal::g_context_tracking_mode.load(std::memory_order_relaxed));
}

}  // namespace base

#endif  // BASE_THREADS_THREAD_CONTEXT_TRACKER_H_
