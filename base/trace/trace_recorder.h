// TraceRecorder: the one process-wide object behind all trace events: its modes and settings,
// its buffer of event chunks, the recording of events, and the observers told when tracing is
// switched on and off.
//
//   base::TraceRecorder* recorder = base::GetTraceRecorder();
//   recorder->EnableModes(base::TraceSettings("net", base::RingBuffer), base::kRecordingMode);
//   base::RecordedEventHandle handle = recorder->AddTraceEventNow(
//       'X', category, "Load", nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, 0);
//   recorder->SetTraceEventDuration(category, "Load", handle);
//   recorder->DisableModes();
//
// Created on first use and never destroyed. Any thread may enable, disable, query, register
// observers and record. The main lock guards the modes, settings, buffer, shared chunk, observer
// lists and process description; the thread-info lock guards the thread-name table and the echo
// state. The main lock is always taken before the thread-info lock, never the other way round.
// Observers are called with no lock held; enabling or disabling from inside an observer call is
// ignored. A thread with a task loop records into a chunk of its own without taking the main
// lock (ThreadChunkHolder); other threads take it for every event.

#ifndef BASE_TRACE_TRACE_RECORDER_H_
#define BASE_TRACE_TRACE_RECORDER_H_

#include <stdint.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/threads/thread_slot.h"
#include "base/trace/chunk_buffer.h"
#include "base/trace/recorded_event_handle.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_service_hooks.h"
#include "base/trace/trace_settings.h"

namespace base {

class EventFilter;
class TaskLoop;
class ThreadChunkHolder;

// Modes.
inline constexpr uint8_t kRecordingMode = 1;
inline constexpr uint8_t kFilteringMode = 2;

// Options bits, derived from the settings when recording is enabled.
inline constexpr uint64_t kOptionFillUntilFull = 1;
inline constexpr uint64_t kOptionRingBuffer = 2;
inline constexpr uint64_t kOptionEchoToLog = 8;
inline constexpr uint64_t kOptionLargeBuffer = 16;
inline constexpr uint64_t kOptionArgumentFilter = 32;

// Buffer sizes in chunks.
inline constexpr uint64_t kRingBufferChunks = 1000;
inline constexpr uint64_t kEchoBufferChunks = 256;
inline constexpr uint64_t kLargeBufferChunks = 8000000;
inline constexpr uint64_t kDefaultBufferChunks = 4000;

// The provider name under which the recorder reports its memory use.
inline constexpr char kTraceRecorderProviderName[] = "TraceRecorder";

class TraceModeObserver {
 public:
  virtual ~TraceModeObserver();
  virtual void OnTraceEnabled() = 0;
  virtual void OnTraceDisabled() = 0;
};

struct TraceFillState {
  uint32_t event_capacity = 0;
  uint32_t event_count = 0;
};

// Writes the metadata events into the buffer when recording stops; main lock held.
using MetadataWriter = void (*)(TraceRecorder* recorder);
// The writer of the trace output (base/trace/trace_flush.h), installed from the start.
void WriteTraceMetadataEvents(TraceRecorder* recorder);

// Makes a filter from a configuration the recorder does not know; may give null.
using EventFilterFactory = std::unique_ptr<EventFilter> (*)(const FilterConfiguration&);

class TraceRecorder : public TraceMemorySource {
 public:
  // Holds the main lock when asked to, once, and releases it at the end of its scope.
  class MainLockHolder {
   public:
    explicit MainLockHolder(TraceRecorder* recorder) : recorder_(recorder) {}
    MainLockHolder(const MainLockHolder&) = delete;
    MainLockHolder& operator=(const MainLockHolder&) = delete;
    ~MainLockHolder() { Release(); }
    void Acquire();
    void Release();
    bool held() const { return held_; }

   private:
    TraceRecorder* recorder_;
    bool held_ = false;
  };

  TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;
  virtual ~TraceRecorder();

  // Enabling and disabling. ----------------------------------------------------------------------

  // Switches the given modes on. A second enabling of recording merges the settings into the
  // current ones (category filters merged, triggers and filter configurations appended, allowed
  // levels united, the smaller breakdown threshold) and tells no observer again.
  void EnableModes(const TraceSettings& settings, uint8_t modes);
  // Switches recording off.
  void DisableModes();
  void DisableModes(uint8_t modes);

  bool IsRecording() const { return (enabled_modes() & kRecordingMode) != 0; }
  uint8_t enabled_modes() const { return enabled_modes_.load(std::memory_order_relaxed); }
  uint64_t options() const { return options_.load(std::memory_order_relaxed); }
  int32_t times_enabled();

  TraceSettings GetCurrentSettings();
  TraceFillState GetFillState();

  // Observers told directly, on the thread that changed the state, in registration order. The
  // recorder does not own them.
  void AddModeObserver(TraceModeObserver* observer);
  void RemoveModeObserver(TraceModeObserver* observer);
  // Observers told through a task posted to the runner of the thread that registered them (which
  // must have one); a destroyed observer is not called.
  void AddPostedModeObserver(WeakLink<TraceModeObserver> observer);
  void RemovePostedModeObserver(TraceModeObserver* observer);

  // Process and thread descriptions for the metadata events.
  void SetProcessName(const std::string& name);
  void SetProcessIndex(int32_t index);
  // An empty text removes the tag.
  void SetProcessTag(int32_t tag_id, const std::string& text);
  void RemoveProcessTag(int32_t tag_id);
  void SetThreadIndex(int32_t thread_id, int32_t index);

  // Recording. -----------------------------------------------------------------------------------

  // Records one event; gives its handle, null when nothing was stored (category off, an event
  // raised while this thread records one, a full buffer, filters rejecting). Type-8 argument
  // objects are taken from `arg_objects` only when the event keeps them.
  RecordedEventHandle AddTraceEvent(char phase, const TraceCategory* category, const char* name,
                                    const char* scope, uint64_t id, uint64_t link_id,
                                    int32_t thread_id, int64_t timestamp, int32_t arg_count,
                                    const char* const* arg_names, const uint8_t* arg_types,
                                    const TraceArgumentValue* arg_values,
                                    std::unique_ptr<TraceArgumentObject>* arg_objects,
                                    uint32_t flags);
  // On the calling thread, now, without a link id.
  RecordedEventHandle AddTraceEventNow(char phase, const TraceCategory* category, const char* name,
                                       const char* scope, uint64_t id, int32_t arg_count,
                                       const char* const* arg_names, const uint8_t* arg_types,
                                       const TraceArgumentValue* arg_values,
                                       std::unique_ptr<TraceArgumentObject>* arg_objects,
                                       uint32_t flags);
  // The same with a link id (sets kTraceFlagWithLinkId).
  RecordedEventHandle AddTraceEventWithLinkId(
      char phase, const TraceCategory* category, const char* name, const char* scope, uint64_t id,
      uint64_t link_id, int32_t arg_count, const char* const* arg_names, const uint8_t* arg_types,
      const TraceArgumentValue* arg_values, std::unique_ptr<TraceArgumentObject>* arg_objects,
      uint32_t flags);
  // Completes a complete event ('X') with its duration; a null or stale handle does nothing.
  void SetTraceEventDuration(const TraceCategory* category, const char* name,
                             RecordedEventHandle handle);

  // The event of a handle: in the calling thread's own chunk without a lock, else under the main
  // lock taken through `lock` (which the caller releases).
  TraceEvent* FindEventByHandle(RecordedEventHandle handle, MainLockHolder* lock);

  // The echo line of an event; for phase 'E' with the duration since the thread's latest 'B'.
  std::string FormatEventForLog(char phase, int64_t timestamp, const TraceEvent* event);

  // Categories. ----------------------------------------------------------------------------------

  // The slow path of GetCategoryEnabled: under the main lock, the entry of `name`, added when
  // missing.
  const TraceCategory* AddCategory(const char* name);
  // Main lock held.
  void UpdateCategoryFlags(TraceCategory* category);
  void UpdateAllCategoryFlags();
  void CreateEventFilters();
  // Appends the names of the entries added at run time, in table order.
  void ListAddedCategoryNames(std::vector<std::string>* names);
  // Recomputes the export bit of every category.
  void RefreshOsExportFlags();

  void set_filter_factory(EventFilterFactory factory) { filter_factory_ = factory; }

  // Buffers. -------------------------------------------------------------------------------------

  // A new buffer for the current options.
  std::unique_ptr<ChunkBuffer> MakeChunkBuffer() const;
  // Main lock held: a new buffer in place, a new generation, no shared chunk.
  void ReplaceChunkBuffer();
  // Main lock held: the next slot of the shared chunk, taking a new chunk when needed.
  TraceEvent* TakeSharedChunkSlot(RecordedEventHandle* handle, bool check_full);
  // Main lock held: stops recording once the buffer is exhausted.
  void StopIfBufferExhausted();
  // Gives the calling thread a current chunk holder when it has a task loop; the holder or null.
  ThreadChunkHolder* EnsureThreadChunkHolder();
  ThreadChunkHolder* CurrentThreadChunkHolder() const;

  uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
  int64_t buffer_limit_reached_time();

  // For the flush: the main lock and what it guards.
  LockWord* main_lock() { return &main_lock_; }
  ChunkBuffer* buffer_locked() { return buffer_.get(); }
  std::unique_ptr<ChunkBuffer> TakeBufferLocked();
  // Gives the shared chunk back to the buffer.
  void ReturnSharedChunkLocked();
  const std::unordered_set<TaskLoop*>& loops_with_holders_locked() const {
    return loops_with_holders_;
  }
  void ForgetLoopsWithHoldersLocked() { loops_with_holders_.clear(); }
  std::vector<std::unique_ptr<TraceEvent>>* pending_metadata_events_locked() {
    return &pending_metadata_events_;
  }
  // The process and thread descriptions, main lock held (thread names: thread-info lock too).
  const std::string& process_name_locked() const { return process_name_; }
  const std::unordered_map<int32_t, std::string>& process_tags_locked() const {
    return process_tags_;
  }
  int32_t process_index_locked() const { return process_index_; }
  const std::unordered_map<int32_t, int32_t>& thread_indexes_locked() const {
    return thread_indexes_;
  }
  LockWord* thread_info_lock() { return &thread_info_lock_; }
  const std::unordered_map<int32_t, std::string>& thread_names_locked() const {
    return thread_names_;
  }
  int64_t buffer_limit_reached_time_locked() const { return buffer_limit_reached_time_; }
  // Installs the writer of the metadata events (null removes it).
  void set_metadata_writer(MetadataWriter writer) {
    metadata_writer_.store(writer, std::memory_order_release);
  }

  // Memory. --------------------------------------------------------------------------------------

  // TraceMemorySource: the recorder itself, its buffer and the estimator's own storage.
  void AddOverhead(OverheadTally* tally) override;
  const char* dump_name() const override { return "tracing/recorder"; }

  // Identity. ------------------------------------------------------------------------------------

  int32_t process_id() const { return process_id_; }
  uint64_t process_id_hash() const { return process_id_hash_; }
  int64_t time_offset() const { return time_offset_; }

  // A thread's table entry, joined names (empty when none).
  std::string ThreadNameForTesting(int32_t thread_id);
  // Replaces the process id and its hash (tests of process-scoped ids).
  void SetProcessIdForTesting(int32_t process_id);

 private:
  friend class ThreadChunkHolder;

  struct PostedObserver {
    WeakLink<TraceModeObserver> observer;
    RefPtr<TaskRunner> runner;
  };

  static uint64_t OptionsForSettings(const TraceSettings& settings);
  void DisableModesLocked(uint8_t modes);
  // With the main lock held: copies the observers, releases the lock, tells them, takes it again.
  void TellObserversLocked(bool enabled);
  void ApplyInjectedDelaySettings();
  void ReportThreadName(int32_t thread_id);
  bool InEvent() const;
  void SetInEvent(bool in_event);

  LockWord main_lock_;
  LockWord thread_info_lock_;
  std::atomic<uint8_t> enabled_modes_{0};
  int32_t times_enabled_ = 0;
  std::unique_ptr<ChunkBuffer> buffer_;
  std::vector<std::unique_ptr<TraceEvent>> pending_metadata_events_;
  bool dispatching_ = false;
  std::vector<TraceModeObserver*> mode_observers_;
  std::map<TraceModeObserver*, PostedObserver> posted_mode_observers_;
  std::string process_name_;
  std::unordered_map<int32_t, std::string> process_tags_;
  int32_t process_index_ = 0;
  std::unordered_map<int32_t, int32_t> thread_indexes_;
  std::unordered_map<int32_t, std::string> thread_names_;
  std::unordered_map<int32_t, std::deque<int64_t>> thread_start_times_;
  std::unordered_map<std::string, int32_t> thread_marks_;
  int64_t buffer_limit_reached_time_ = 0;
  uint64_t process_id_hash_ = 0;
  int32_t process_id_ = 0;
  const int64_t time_offset_ = 0;
  std::atomic<uint64_t> options_{kOptionFillUntilFull};
  TraceSettings current_settings_;
  std::vector<FilterConfiguration> enabled_filter_configurations_;
  ThreadSlot chunk_holder_slot_;
  ThreadSlot in_event_slot_;
  std::unordered_set<TaskLoop*> loops_with_holders_;
  std::unique_ptr<EventChunk> shared_chunk_;
  uint64_t shared_chunk_index_ = 0;
  std::atomic<uint64_t> generation_{0};
  EventFilterFactory filter_factory_ = nullptr;
  std::atomic<MetadataWriter> metadata_writer_{&WriteTraceMetadataEvents};
};

// The recorder, created on first use; null only for calls made while it is being created.
TraceRecorder* GetTraceRecorder();

// The calling thread's id as the recorder records it.
int32_t CurrentTraceThreadId();

}  // namespace base

#endif  // BASE_TRACE_TRACE_RECORDER_H_
