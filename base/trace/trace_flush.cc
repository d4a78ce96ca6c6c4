/*
 * Carries a recorded buffer to an output callback as JSON text, and writes the metadata events
 * that describe the process and its threads. StartFlush fills g_flush and asks the chunk holders
 * to hand back; HandBackThreadChunk or EndFlushWait then leads to CompleteFlush, which empties
 * g_flush and swaps the buffer. The swap raises the recorder's generation, so later steps of the
 * same flush stop at their first check. g_flush is touched only under the recorder's main lock,
 * while callbacks and JSON conversion run after its release. Metadata must be in the buffer by
 * then, so it is written when recording stops.
 */
#include "base/trace/trace_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/os/os_description.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/threads/signal_event.h"
#include "base/threads/thread_name_registry.h"
#include "base/time/thread_time.h"
#include "base/time/time_values.h"
#include "base/trace/event_chunk.h"
#include "base/trace/internal/ignored_work_scope.h"
#include "base/trace/thread_chunk_holder.h"
#include "base/trace/trace_recorder.h"

namespace base {
namespace {

// Metadata event names and their argument names.
constexpr char kProcessorCountEvent[] = "processor_count";
constexpr char kProcessorCountArg[] = "number";
constexpr char kProcessIndexEvent[] = "process_sort_index";
constexpr char kThreadIndexEvent[] = "thread_sort_index";
constexpr char kSortIndexArg[] = "sort_index";
constexpr char kProcessNameEvent[] = "process_name";
constexpr char kThreadNameEvent[] = "thread_name";
constexpr char kNameArg[] = "name";
constexpr char kProcessUptimeEvent[] = "process_uptime_seconds";
constexpr char kUptimeArg[] = "uptime";
constexpr char kProcessTagsEvent[] = "process_labels";
constexpr char kTagsArg[] = "labels";
constexpr char kBufferLimitEvent[] = "buffer_limit_reached";
constexpr char kBufferLimitArg[] = "limit_time";

// The flush in progress; guarded by the recorder's main lock.
struct FlushState {
  // Set by StartFlush and cleared by CompleteFlush. The later steps check it together with the
  // generation, because the generation alone does not tell whether a flush was started for the
  // current buffer.
  bool in_progress = false;
  bool use_worker_thread = false;
  TraceOutputCallback callback;
  RefPtr<TaskRunner> runner;
  // Raised when the last chunk holder gave its chunk back to a flush without a runner.
  SignalEvent* all_returned = nullptr;
};

FlushState g_flush;
// Guarded by the main lock as well.
TraceArgumentFilter g_argument_filter;

TracePiece EmptyPiece() {
  std::string empty;
  return SharedStringBuffer::AdoptString(&empty);
}

void RunCallback(const TraceOutputCallback& callback, std::string* text, bool has_more) {
  if (callback) callback.Run(SharedStringBuffer::AdoptString(text), has_more);
}

// Starts a flush of the current buffer; `discard` throws its events away.
void StartFlush(TraceOutputCallback callback, bool use_worker_thread, bool discard) {
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  if (recorder->IsRecording()) {
    // Answers at once with has_more false, so a caller waiting for the last piece is not left
    // hanging. Recording goes on and g_flush is not touched.
    if (callback) callback.Run(EmptyPiece(), false);
    if (IsSeverityLogged(kLogWarning)) {
      KILN_LOG(kLogWarning) << "a trace cannot be flushed while it is recorded";
    }
    return;
  }

  const bool has_runner = HasCurrentTaskRunner();
  uint64_t generation = 0;
  std::vector<RefPtr<TaskRunner>> holders;
  SignalEvent all_returned(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  {
    HeldLock held(recorder->main_lock());
    g_flush.use_worker_thread = use_worker_thread;
    generation = recorder->generation();
    g_flush.in_progress = true;
    g_flush.runner = has_runner ? GetCurrentTaskRunner() : nullptr;
    g_flush.callback = std::move(callback);
    g_flush.all_returned = has_runner ? nullptr : &all_returned;
    // Events in the shared chunk must be back in the buffer before CompleteFlush swaps it; the
    // swap drops a shared chunk that is still out.
    recorder->ReturnSharedChunkLocked();
    for (TaskLoop* loop : recorder->loops_with_holders_locked()) {
      holders.push_back(loop->task_runner());
    }
  }

  // With no holder there is nothing to wait for, so the flush completes inside this call.
  if (holders.empty()) {
    {
      HeldLock held(recorder->main_lock());
      g_flush.all_returned = nullptr;
    }
    CompleteFlush(generation, discard);
    return;
  }
  // Each holder is reached through a thread-local slot, so only a task on its own thread can hand
  // it back. The runners were copied under the lock, and the posting happens without it.
  for (const RefPtr<TaskRunner>& runner : holders) {
    runner->PostTask(KILN_FROM_HERE, BindOnce(&HandBackThreadChunk, generation, discard));
  }
  // Posted even when the chunks come back quickly. In that case CompleteFlush has raised the
  // generation and EndFlushWait returns without doing anything.
  if (has_runner) {
    GetCurrentTaskRunner()->PostTaskAfter(KILN_FROM_HERE,
                                          BindOnce(&EndFlushWait, generation, discard),
                                          Duration::FromMilliseconds(kFlushWaitMs));
    return;
  }
  // Mend: without a task runner here the time-out task would have nowhere to run and the flush
  // would never finish. Wait on this thread instead, for the chunks or for the time-out, then
  // finish with what arrived.
  all_returned.WaitFor(Duration::FromMilliseconds(kFlushWaitMs));
  {
    // HandBackThreadChunk raises the event under this same lock, so once the pointer is cleared no
    // thread can reach the local event any more.
    HeldLock held(recorder->main_lock());
    if (g_flush.all_returned == &all_returned) g_flush.all_returned = nullptr;
  }
  EndFlushWait(generation, discard);
}

}  // namespace

void FlushTrace(TraceOutputCallback callback, bool use_worker_thread) {
  StartFlush(std::move(callback), use_worker_thread, false);
}

void DiscardTrace(TraceOutputCallback callback) {
  // Recording has to stop first, since StartFlush refuses to flush while it is on. The metadata
  // written by that stop goes away with the buffer.
  if (TraceRecorder* recorder = GetTraceRecorder()) recorder->DisableModes();
  StartFlush(std::move(callback), false, true);
}

void HandBackThreadChunk(uint64_t generation, bool discard) {
  TraceRecorder* recorder = GetTraceRecorder();
  {
    HeldLock held(recorder->main_lock());
    // A late task must not delete the holder: by now it may belong to a newer buffer and hold
    // events of another recording.
    if (generation != recorder->generation() || !g_flush.in_progress) return;
  }
  // The holder gives its chunk back and leaves the recorder's set.
  delete recorder->CurrentThreadChunkHolder();
  HeldLock held(recorder->main_lock());
  // Checked again because the lock was free during the deletion. Only a thread that finds the set
  // empty reports; two threads may both do so, and then the second CompleteFlush stops at the
  // generation check.
  if (generation != recorder->generation() || !g_flush.in_progress ||
      !recorder->loops_with_holders_locked().empty()) {
    return;
  }
  // Posted rather than called, so that CompleteFlush runs on the flushing thread and not on the
  // last holder's thread.
  if (g_flush.runner) {
    g_flush.runner->PostTask(KILN_FROM_HERE, BindOnce(&CompleteFlush, generation, discard));
  } else if (g_flush.all_returned != nullptr) {
    g_flush.all_returned->Raise();
  }
}

void EndFlushWait(uint64_t generation, bool discard) {
  TraceRecorder* recorder = GetTraceRecorder();
  {
    HeldLock held(recorder->main_lock());
    if (generation != recorder->generation() || !g_flush.in_progress) return;
    if (!recorder->loops_with_holders_locked().empty() && IsSeverityLogged(kLogWarning)) {
      KILN_LOG(kLogWarning) << "the trace flush timed out; chunks of late threads are lost";
      for (TaskLoop* loop : recorder->loops_with_holders_locked()) {
        KILN_LOG(kLogWarning) << "no answer from thread "
                              << GetThreadNameRegistry()->GetName(loop->thread_id());
      }
    }
  }
  CompleteFlush(generation, discard);
}

void CompleteFlush(uint64_t generation, bool discard) {
  TraceRecorder* recorder = GetTraceRecorder();
  std::unique_ptr<ChunkBuffer> old_buffer;
  TraceOutputCallback callback;
  TraceArgumentFilter filter;
  bool use_worker_thread = false;
  {
    HeldLock held(recorder->main_lock());
    // Both the last holder and the time-out can lead here. The first to come raises the generation
    // below, so the second stops here and the callback is not run again.
    if (generation != recorder->generation() || !g_flush.in_progress) return;
    old_buffer = recorder->TakeBufferLocked();
    // Drops threads that never answered, so the next flush does not wait for them again.
    recorder->ForgetLoopsWithHoldersLocked();
    g_flush.in_progress = false;
    g_flush.runner.Reset();
    // What the output needs is moved or copied into locals, so the callback runs without the lock
    // and may itself enable recording or start a flush.
    callback = std::move(g_flush.callback);
    use_worker_thread = g_flush.use_worker_thread;
    // A copy, so SetTraceArgumentFilter can replace the global while a conversion is running. With
    // the option off an empty filter is passed on.
    if ((recorder->options() & kOptionArgumentFilter) != 0) filter = g_argument_filter;
  }
  if (discard) {
    if (callback) callback.Run(EmptyPiece(), false);
    return;
  }
  ProcessWorkScheduler* scheduler = GetProcessWorkScheduler();
  if (use_worker_thread && scheduler != nullptr) {
    // May block, no sync primitives, background priority, continue on shutdown.
    const TaskTraits traits(true, false, 0, static_cast<ShutdownBehavior>(0));
    scheduler->PostDelayedTaskWithTraits(
        KILN_FROM_HERE, traits,
        BindOnce(&WriteChunksAsJson, std::move(old_buffer), std::move(callback), std::move(filter)),
        Duration());
    return;
  }
  WriteChunksAsJson(std::move(old_buffer), std::move(callback), std::move(filter));
}

void WriteChunksAsJson(std::unique_ptr<ChunkBuffer> buffer, TraceOutputCallback callback,
                       TraceArgumentFilter filter) {
  if (!callback) return;
  internal::IgnoredWorkScope ignored;
  std::string piece;
  while (const EventChunk* chunk = buffer->NextChunkToDrain()) {
    for (uint64_t i = 0; i < chunk->used(); ++i) {
      // The size is tested before an event is added, so a piece passes the limit by no more than
      // its last event and separator. With events of 60000 characters the piece grows to 60000 and
      // then, with the separator, to 120002; the third event finds it above 102400, has it
      // delivered with has_more true and starts the next piece without a separator.
      if (piece.size() > kTracePieceBytes) {
        RunCallback(callback, &piece, true);
        piece.clear();
      } else if (!piece.empty()) {
        piece.append(kTraceEventSeparator);
      }
      chunk->EventAt(i)->AppendAsJson(&piece, filter);
    }
  }
  // Runs even when the buffer held no event, so a consumer gets exactly one call with has_more
  // false, and it is the last.
  RunCallback(callback, &piece, false);
}

void SetTraceArgumentFilter(TraceArgumentFilter filter) {
  TraceRecorder* recorder = GetTraceRecorder();
  HeldLock held(recorder->main_lock());
  g_argument_filter = std::move(filter);
}

// --- metadata ---

void QueueMetadataEvent(const TraceCategory* category, const char* name, int32_t arg_count,
                        const char* const* arg_names, const uint8_t* arg_types,
                        const TraceArgumentValue* arg_values,
                        std::unique_ptr<TraceArgumentObject>* arg_objects, uint32_t flags) {
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  std::unique_ptr<TraceEvent> event;
  {
    internal::IgnoredWorkScope ignored;
    event = std::make_unique<TraceEvent>();
  }
  const int64_t thread_time = ThreadTime::IsSupported() ? ThreadTime::Now().ToMicroseconds() : 0;
  const int64_t now = MonotonicTime::Now().ToMicroseconds() - recorder->time_offset();
  HeldLock held(recorder->main_lock());
  event->Initialize(CurrentTraceThreadId(), now, thread_time, 'M', category, name, nullptr, 0, 0,
                    arg_count, arg_names, arg_types, arg_values, arg_objects, flags);
  recorder->pending_metadata_events_locked()->push_back(std::move(event));
}

namespace {

// One description event in a slot of its own: phase 'M', the metadata category, timestamps 0.
void AddMetadataEvent(TraceRecorder* recorder, int32_t thread_id, const char* name,
                      const char* arg_name, uint8_t type, TraceArgumentValue value) {
  // check_full is false, so running out of chunks here does not ask for another stop from inside
  // the stop that writes the metadata. Without a slot the event is dropped.
  TraceEvent* slot = recorder->TakeSharedChunkSlot(nullptr, false);
  if (slot == nullptr) return;
  slot->Initialize(thread_id, 0, 0, 'M', TraceCategoryAt(kCategoryIndexMetadata), name, nullptr, 0,
                   0, 1, &arg_name, &type, &value, nullptr, 0);
}

void AddIntegerMetadata(TraceRecorder* recorder, int32_t thread_id, const char* name,
                        const char* arg_name, int64_t value) {
  AddMetadataEvent(recorder, thread_id, name, arg_name, kTraceArgInt,
                   TraceArgumentValue::FromInt(value));
}

void AddTextMetadata(TraceRecorder* recorder, int32_t thread_id, const char* name,
                     const char* arg_name, const std::string& text) {
  AddMetadataEvent(recorder, thread_id, name, arg_name, kTraceArgCopiedString,
                   TraceArgumentValue::FromString(text.c_str()));
}

// Seconds since the process started; false when the system does not say.
bool ProcessUptimeSeconds(int64_t* seconds) {
  char text[1024];
  int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t length = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (length <= 0) return false;
  text[length] = '\0';
  // Field 22 (start time in clock ticks since boot) counts from after the command's ')'.
  const char* field = strrchr(text, ')');
  if (field == nullptr) return false;
  unsigned long long start_ticks = 0;
  int skipped = 0;
  // The first space after ')' stands before field 3 and the nth before field n + 2, so the 20th
  // leads to field 22.
  for (const char* c = field + 1; *c != '\0' && skipped < 20; ++c) {
    if (*c == ' ') ++skipped;
    if (skipped == 20) {
      if (sscanf(c + 1, "%llu", &start_ticks) != 1) return false;
    }
  }
  if (start_ticks == 0) return false;
  // The result is in whole seconds: a start at 250000 ticks with 100 ticks per second is second
  // 2500, and with the boot clock at 4000 the uptime is 1500.
  long ticks_per_second = sysconf(_SC_CLK_TCK);
  struct timespec since_boot;
  if (ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return false;
  *seconds = since_boot.tv_sec - static_cast<int64_t>(start_ticks / ticks_per_second);
  return true;
}

}  // namespace

void WriteTraceMetadataEvents(TraceRecorder* recorder) {
  std::vector<std::unique_ptr<TraceEvent>>* pending = recorder->pending_metadata_events_locked();
  for (auto it = pending->rbegin(); it != pending->rend(); ++it) {
    TraceEvent* slot = recorder->TakeSharedChunkSlot(nullptr, false);
    if (slot == nullptr) continue;
    slot->MoveFrom(it->get());
  }
  pending->clear();

  const int32_t caller = CurrentTraceThreadId();
  AddIntegerMetadata(recorder, 0, kProcessorCountEvent, kProcessorCountArg,
                     GetOsDescription().processor_count);
  if (recorder->process_index_locked() != 0) {
    AddIntegerMetadata(recorder, caller, kProcessIndexEvent, kSortIndexArg,
                       recorder->process_index_locked());
  }
  if (!recorder->process_name_locked().empty()) {
    AddTextMetadata(recorder, caller, kProcessNameEvent, kNameArg, recorder->process_name_locked());
  }
  int64_t uptime = 0;
  if (ProcessUptimeSeconds(&uptime)) {
    AddIntegerMetadata(recorder, caller, kProcessUptimeEvent, kUptimeArg, uptime);
  }
  // Tags 2 "second" and 1 "first" give "first,second", whatever order they were set in.
  if (!recorder->process_tags_locked().empty()) {
    // Table order: by tag id.
    std::map<int32_t, std::string> ordered(recorder->process_tags_locked().begin(),
                                           recorder->process_tags_locked().end());
    std::string joined;
    for (const auto& [id, text] : ordered) {
      if (!joined.empty()) joined += ',';
      joined += text;
    }
    AddTextMetadata(recorder, caller, kProcessTagsEvent, kTagsArg, joined);
  }
  for (const auto& [thread_id, index] : recorder->thread_indexes_locked()) {
    if (index != 0)
      AddIntegerMetadata(recorder, thread_id, kThreadIndexEvent, kSortIndexArg, index);
  }
  {
    // Taken while the main lock is held. Code that needs both locks has to keep this order, or two
    // threads can block each other.
    HeldLock names(recorder->thread_info_lock());
    for (const auto& [thread_id, name] : recorder->thread_names_locked()) {
      if (!name.empty()) AddTextMetadata(recorder, thread_id, kThreadNameEvent, kNameArg, name);
    }
  }
  if (int64_t limit = recorder->buffer_limit_reached_time_locked(); limit != 0) {
    AddIntegerMetadata(recorder, caller, kBufferLimitEvent, kBufferLimitArg, limit);
  }
}

}  // namespace base
