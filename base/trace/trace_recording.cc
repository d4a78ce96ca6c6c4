// The recording half of TraceRecorder: events from trace sites into chunks, their completion, the
// thread-name table and the echo to the log.

#include <stdio.h>

#include <algorithm>
#include <sstream>

#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/text/split_text.h"
#include "base/threads/thread_context_tracker.h"
#include "base/threads/thread_name_registry.h"
#include "base/time/thread_time.h"
#include "base/time/time_values.h"
#include "base/trace/event_filter.h"
#include "base/trace/thread_chunk_holder.h"
#include "base/trace/trace_recorder.h"

namespace base {
namespace {

// Per thread, the name pointer last reported to the recorder.
ThreadSlot* LastReportedThreadName() {
  // Allocated once under the language's thread-safe static initialisation and never deleted, so
  // threads still recording during process exit find a live slot.
  static ThreadSlot* const slot = [] {
    auto* made = new ThreadSlot();
    made->Allocate();
    return made;
  }();
  return slot;
}

// Gives 0 where the platform has no per-thread clock; SetTraceEventDuration takes a thread
// timestamp of 0 to mean there is no start to subtract from.
int64_t ThreadNow() { return ThreadTime::IsSupported() ? ThreadTime::Now().ToMicroseconds() : 0; }

// Keeps the tracker's attribution off while tracing allocates for itself.
class IgnoredWorkScope {
 public:
  IgnoredWorkScope()
      : tracker_(GetContextTrackingMode() != ContextTrackingMode::kOff ? GetThreadContextTracker()
                                                                       : nullptr) {
    if (tracker_ != nullptr) tracker_->BeginIgnoredWork();
  }
  ~IgnoredWorkScope() {
    if (tracker_ != nullptr) tracker_->EndIgnoredWork();
  }

 private:
  // Chosen once at construction and null when tracking was off then. The destructor goes by this
  // pointer and not by the mode, so begin and end stay paired even if the mode changes in between.
  ThreadContextTracker* tracker_;
};

void LogEchoLine(const std::string& line) {
  if (line.empty() || GetLogSeverityThreshold() > kLogError) return;
  LogMessage(__FILE__, __LINE__, kLogError).stream() << line;
}

}  // namespace

bool TraceRecorder::InEvent() const { return in_event_slot_.Get() != nullptr; }

void TraceRecorder::SetInEvent(bool in_event) {
  static char marker;
  // Only the marker's address matters: any non-null slot value means this thread is inside an
  // event.
  in_event_slot_.Set(in_event ? &marker : nullptr);
}

RecordedEventHandle TraceRecorder::AddTraceEventNow(
    char phase, const TraceCategory* category, const char* name, const char* scope, uint64_t id,
    int32_t arg_count, const char* const* arg_names, const uint8_t* arg_types,
    const TraceArgumentValue* arg_values, std::unique_ptr<TraceArgumentObject>* arg_objects,
    uint32_t flags) {
  return AddTraceEvent(phase, category, name, scope, id, 0, CurrentTraceThreadId(),
                       MonotonicTime::Now().ToMicroseconds(), arg_count, arg_names, arg_types,
                       arg_values, arg_objects, flags);
}

RecordedEventHandle TraceRecorder::AddTraceEventWithLinkId(
    char phase, const TraceCategory* category, const char* name, const char* scope, uint64_t id,
    uint64_t link_id, int32_t arg_count, const char* const* arg_names, const uint8_t* arg_types,
    const TraceArgumentValue* arg_values, std::unique_ptr<TraceArgumentObject>* arg_objects,
    uint32_t flags) {
  // The added flag marks the event as carrying a link id, so callers need not set it themselves.
  return AddTraceEvent(phase, category, name, scope, id, link_id, CurrentTraceThreadId(),
                       MonotonicTime::Now().ToMicroseconds(), arg_count, arg_names, arg_types,
                       arg_values, arg_objects, flags | kTraceFlagWithLinkId);
}

RecordedEventHandle TraceRecorder::AddTraceEvent(
    char phase, const TraceCategory* category, const char* name, const char* scope, uint64_t id,
    uint64_t link_id, int32_t thread_id, int64_t timestamp, int32_t arg_count,
    const char* const* arg_names, const uint8_t* arg_types, const TraceArgumentValue* arg_values,
    std::unique_ptr<TraceArgumentObject>* arg_objects, uint32_t flags) {
  // Read once, so that export, filtering and recording below all act on the same state even if the
  // category is switched meanwhile.
  const uint8_t category_flags = category->flags();
  if (category_flags == 0) return RecordedEventHandle();
  // An event raised while this thread records one (from a filter, from the log) is dropped.
  if (InEvent()) return RecordedEventHandle();
  // From here on there must be no early return: a path that skips SetInEvent(false) would make
  // this thread drop all its later events.
  SetInEvent(true);

  if ((flags & kTraceFlagProcessScopedId) != 0) {
    // Mixing in the process hash keeps equal ids from different processes apart. With a hash of
    // 0xF0, id 0x05 becomes 0xF5. The link id gets the same treatment only when the event takes
    // part in a flow.
    id ^= process_id_hash_;
    if ((flags & (kTraceFlagFlowIn | kTraceFlagFlowOut)) != 0) link_id ^= process_id_hash_;
  }
  const int64_t event_time = SaturatedSub64(timestamp, time_offset_);
  const int64_t thread_time = ThreadNow();

  ThreadChunkHolder* holder = nullptr;
  if ((category_flags & kCategoryRecording) != 0) holder = EnsureThreadChunkHolder();
  // The registry name is stored under the given id, and the last-name slot belongs to the calling
  // thread, so events added on behalf of another thread report nothing.
  if (thread_id == CurrentTraceThreadId()) ReportThreadName(thread_id);

  if ((category_flags & kCategoryOsExport) != 0) {
    if (const OsTraceExportHooks* hooks = GetOsTraceExportHooks()) {
      // Arguments that write themselves stay in the process: the bridge gets them in their
      // place, without a value, and writes them empty.
      const char* names[kTraceMaxArguments];
      uint8_t types[kTraceMaxArguments];
      TraceArgumentValue values[kTraceMaxArguments];
      // The local arrays hold kTraceMaxArguments entries; arguments beyond that are left out of
      // the export.
      const int32_t count = std::min(arg_count, kTraceMaxArguments);
      for (int32_t i = 0; i < count; ++i) {
        names[i] = arg_names[i];
        types[i] = arg_types[i];
        values[i] = arg_types[i] == kTraceArgObject ? TraceArgumentValue() : arg_values[i];
      }
      hooks->export_event(phase, category, name, count, names, types, values);
    }
  }

  std::unique_ptr<TraceEvent> filtered;
  bool rejected = false;
  if ((category_flags & kCategoryFiltering) != 0) {
    // A filter needs a complete event to judge, so it is built outside the buffer first. A
    // rejected event then never takes up a chunk slot.
    filtered = std::make_unique<TraceEvent>();
    filtered->Initialize(thread_id, event_time, thread_time, phase, category, name, scope, id,
                         link_id, arg_count, arg_names, arg_types, arg_values, arg_objects, flags);
    if (!FilterEventWithMask(*category, *filtered)) {
      filtered.reset();
      rejected = true;
    }
  }

  RecordedEventHandle handle;
  std::string echo;
  if ((category_flags & kCategoryRecording) != 0 && !rejected) {
    // Declaring the holder does not yet take the lock. A thread with its own chunk holder skips
    // the Acquire below; the shared chunk needs it, since several threads write there.
    MainLockHolder lock(this);
    TraceEvent* slot;
    if (holder != nullptr) {
      slot = holder->TakeSlot(&handle);
    } else {
      lock.Acquire();
      slot = TakeSharedChunkSlot(&handle, true);
    }
    if (slot != nullptr) {
      if (filtered != nullptr) {
        slot->MoveFrom(filtered.get());
      } else {
        slot->Initialize(thread_id, event_time, thread_time, phase, category, name, scope, id,
                         link_id, arg_count, arg_names, arg_types, arg_values, arg_objects, flags);
      }
    } else {
      // Without a slot nothing was stored, so the caller gets a null handle and not one that
      // points at another event.
      handle = RecordedEventHandle();
    }
    if ((options() & kOptionEchoToLog) != 0) {
      // A complete event is echoed as a begin, because its later end is echoed as 'E' and needs a
      // pending start to pair with. This runs inside the lock's scope since it reads the slot.
      echo = FormatEventForLog(phase == 'X' ? 'B' : phase, event_time, slot);
    }
  }
  // Logging waits until the main lock's scope has closed, but comes before the mark is cleared, so
  // trace events raised by the log itself are dropped.
  LogEchoLine(echo);
  SetInEvent(false);
  return handle;
}

void TraceRecorder::SetTraceEventDuration(const TraceCategory* category, const char* name,
                                          RecordedEventHandle handle) {
  const uint8_t category_flags = category->flags();
  if (category_flags == 0 || InEvent()) return;
  SetInEvent(true);
  const int64_t thread_time = ThreadNow();
  const int64_t end_time = SaturatedSub64(MonotonicTime::Now().ToMicroseconds(), time_offset_);

  if ((category_flags & kCategoryOsExport) != 0) {
    if (const OsTraceExportHooks* hooks = GetOsTraceExportHooks()) hooks->export_end(name);
  }

  std::string echo;
  if ((category_flags & kCategoryRecording) != 0) {
    MainLockHolder lock(this);
    TraceEvent* event = handle.sequence() == 0 ? nullptr : FindEventByHandle(handle, &lock);
    if (event != nullptr) {
      // Both times have time_offset_ taken off, so the difference is the true length: a start at
      // 4000 and an end at 5500 give 1500 microseconds.
      event->set_duration(end_time - event->timestamp());
      if (event->thread_timestamp() != 0) {
        event->set_thread_duration(thread_time - event->thread_timestamp());
      }
    }
    if ((options() & kOptionEchoToLog) != 0) echo = FormatEventForLog('E', end_time, event);
  }
  LogEchoLine(echo);

  if ((category_flags & kCategoryFiltering) != 0)
    EndEventWithMask(*category, category->name(), name);
  SetInEvent(false);
}

// Looks in the calling thread's own chunk first, which needs no lock, then in the shared chunk and
// the buffer under the main lock. The lock holder belongs to the caller, so a lock taken here
// still covers the caller's writes to the event.
TraceEvent* TraceRecorder::FindEventByHandle(RecordedEventHandle handle, MainLockHolder* lock) {
  if (ThreadChunkHolder* holder = CurrentThreadChunkHolder()) {
    EventChunk* chunk = holder->chunk();
    if (chunk != nullptr && chunk->sequence() == handle.sequence() &&
        holder->chunk_index() == handle.chunk_index()) {
      return chunk->EventAt(handle.event_index());
    }
  }
  lock->Acquire();
  // A matching index with another sequence means the chunk was reused: a handle for index 3,
  // sequence 8 finds nothing once index 3 holds sequence 9.
  if (shared_chunk_ != nullptr && shared_chunk_index_ == handle.chunk_index()) {
    return shared_chunk_->sequence() == handle.sequence()
               ? shared_chunk_->EventAt(handle.event_index())
               : nullptr;
  }
  return buffer_->FindEvent(handle);
}

void TraceRecorder::ReportThreadName(int32_t thread_id) {
  const char* name = GetThreadNameRegistry()->GetName(static_cast<uint32_t>(thread_id));
  if (name == nullptr || *name == '\0') return;
  ThreadSlot* last = LastReportedThreadName();
  // Compares pointers, not text, which spares the lock and the split on nearly every event. Equal
  // text behind a new pointer is caught by the piece loop below.
  if (last->Get() == name) return;
  last->Set(const_cast<char*>(name));

  HeldLock held(&thread_info_lock_);
  // A thread that is renamed keeps all its names: "Main" followed by "IO" gives "Main,IO", and
  // going back to "Main" adds nothing.
  auto [entry, inserted] = thread_names_.try_emplace(thread_id, name);
  if (inserted) return;
  const std::vector<std::string> pieces =
      SplitStringByChar(entry->second, ',', PieceTrimming::kKeepWhitespace, EmptyPieces::kDrop);
  for (const std::string& piece : pieces) {
    if (piece == name) return;
  }
  // The entry can exist with empty text, because FormatEventForLog creates one for a thread
  // without a name; then no leading comma is wanted.
  if (!pieces.empty()) entry->second.push_back(',');
  entry->second.append(name);
}

std::string TraceRecorder::ThreadNameForTesting(int32_t thread_id) {
  HeldLock held(&thread_info_lock_);
  auto found = thread_names_.find(thread_id);
  return found == thread_names_.end() ? std::string() : found->second;
}

std::string TraceRecorder::FormatEventForLog(char phase, int64_t timestamp,
                                             const TraceEvent* event) {
  IgnoredWorkScope ignored;
  // Taken while the caller may hold the main lock, so code that holds thread_info_lock_ must not
  // go on to acquire the main lock.
  HeldLock held(&thread_info_lock_);
  const int32_t thread_id = event != nullptr ? event->thread_id() : CurrentTraceThreadId();
  std::deque<int64_t>& starts = thread_start_times_[thread_id];

  // Note: an end without a pending start (an end event without its begin, or echo switched on in
  // between) has no duration; the empty stack is neither read nor popped.
  bool has_duration = false;
  int64_t duration = 0;
  if (phase == 'E' && !starts.empty()) {
    duration = timestamp - starts.back();
    starts.pop_back();
    has_duration = true;
  }

  const std::string& thread_name = thread_names_[thread_id];
  auto [mark, inserted] = thread_marks_.try_emplace(thread_name, 0);
  // The size already counts the new entry, hence the minus one. Marks run from 1 to 6 and repeat:
  // the first name gets 1, the sixth 6, the seventh 1 again. Threads with the same name share a
  // mark.
  if (inserted) mark->second = static_cast<int32_t>((thread_marks_.size() - 1) % 6) + 1;

  std::ostringstream line;
  line << "[" << thread_name << " #" << mark->second << "] ";
  // One bar per enclosing open event. An end has popped its start already and a begin pushes its
  // own only after this, so both lines of a pair are indented alike.
  for (size_t i = 0; i < starts.size(); ++i) line << "| ";
  if (event != nullptr) event->AppendPrettyPrinted(&line);
  if (phase == 'E') {
    if (has_duration) {
      char text[64];
      snprintf(text, sizeof(text), " (%.3f ms)",
               Duration::FromMicroseconds(duration).ToMillisecondsDouble());
      line << text;
    } else {
      line << " (no matching begin)";
    }
  }
  line << " ;";
  if (phase == 'B') starts.push_back(timestamp);
  return line.str();
}

}  // namespace base
