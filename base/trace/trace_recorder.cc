/*
 * Holds the recording state of the process: the modes that are on, the flags of each category and
 * the chunked buffer that events go into. Enabling stores the modes, rebuilds filters and flags
 * and replaces the buffer only if the options changed; disabling updates the flags and then lets
 * the installed metadata writer add its events. The main lock guards this state, while modes,
 * options, generation and flags are atomics. Each buffer replacement raises the generation, which
 * tells chunk holders and flush tasks that their buffer is gone. Observers are told last, with the
 * lock released.
 */
#include "base/trace/trace_recorder.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/memory/lazy_instance.h"
#include "base/sync/held_lock.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/quoted_tokenizer.h"
#include "base/threads/thread_context_tracker.h"
#include "base/time/time_values.h"
#include "base/trace/event_filter.h"
#include "base/trace/injected_delay.h"
#include "base/trace/pool_tracing.h"
#include "base/trace/task_tracing.h"
#include "base/trace/thread_chunk_holder.h"

namespace base {
namespace {

constinit LazySingletonWord g_recorder_word;
// Set on the thread that creates the recorder, so that a call made from inside the construction
// is answered without waiting for itself.
thread_local bool t_creating_recorder = false;

uint64_t HashProcessId(int32_t process_id) {
  return (static_cast<uint64_t>(static_cast<int64_t>(process_id)) ^ 0xcbf29ce484222325ull) *
         0x100000001b3ull;
}

void CallObserver(WeakLink<TraceModeObserver> observer, bool enabled) {
  // The observer may be gone by the time its task runs; the call is then dropped.
  TraceModeObserver* target = observer.get();
  if (target == nullptr) return;
  if (enabled) {
    target->OnTraceEnabled();
  } else {
    target->OnTraceDisabled();
  }
}

}  // namespace

TraceModeObserver::~TraceModeObserver() = default;

TraceRecorder* GetTraceRecorder() {
  if (void* recorder = g_recorder_word.Get()) return static_cast<TraceRecorder*>(recorder);
  // The creating thread gets null while the constructor runs, so code that can be called then has
  // to test for it, as StartFlush and QueueMetadataEvent do.
  if (t_creating_recorder) return nullptr;
  if (!g_recorder_word.Claim()) return static_cast<TraceRecorder*>(g_recorder_word.Get());
  t_creating_recorder = true;
  auto* recorder = new TraceRecorder();
  t_creating_recorder = false;
  g_recorder_word.Publish(recorder);
  InstallTaskTracing();
  InstallPoolTracing();
  // Registered only once published: the registry may call back into the recorder.
  if (const TraceMemoryHooks* hooks = GetTraceMemoryHooks()) {
    hooks->add_reporter(recorder, kTraceRecorderProviderName, false);
  }
  return recorder;
}

namespace {

// The id is asked for several times per event and a system call each time; a thread keeps its id
// for life, except the thread that forks, whose copy in the child is a new thread.
thread_local int32_t t_thread_id = 0;

void ForgetThreadIdInChild() { t_thread_id = 0; }

}  // namespace

int32_t CurrentTraceThreadId() {
  if (t_thread_id == 0) {
    // The function-local static registers the handler once per process and before the first id is
    // kept. In the child the handler runs on the forking thread, the only one left, and its zero
    // makes the next call ask again.
    static const bool registered = pthread_atfork(nullptr, nullptr, &ForgetThreadIdInChild) == 0;
    (void)registered;
    t_thread_id = static_cast<int32_t>(gettid());
  }
  return t_thread_id;
}

// Does nothing when already held, so a path can ask for the lock without knowing whether an
// earlier step took it.
void TraceRecorder::MainLockHolder::Acquire() {
  if (held_) return;
  AcquireLockWord(&recorder_->main_lock_);
  held_ = true;
}

void TraceRecorder::MainLockHolder::Release() {
  if (!held_) return;
  recorder_->main_lock_.Release();
  held_ = false;
}

TraceRecorder::TraceRecorder() : process_id_hash_(HashProcessId(getpid())), process_id_(getpid()) {
  chunk_holder_slot_.Allocate();
  in_event_slot_.Allocate();
  buffer_ = MakeChunkBuffer();
}

TraceRecorder::~TraceRecorder() {
  shared_chunk_.reset();
  pending_metadata_events_.clear();
  buffer_.reset();
  in_event_slot_.Free();
  chunk_holder_slot_.Free();
}

void TraceRecorder::SetProcessIdForTesting(int32_t process_id) {
  HeldLock held(&main_lock_);
  process_id_ = process_id;
  process_id_hash_ = HashProcessId(process_id);
}

// Categories. ------------------------------------------------------------------------------------

const TraceCategory* TraceRecorder::AddCategory(const char* name) {
  HeldLock held(&main_lock_);
  if (const TraceCategory* found = FindTraceCategory(name)) return found;
  return internal::AddTraceCategoryLocked(name, this);
}

void TraceRecorder::UpdateCategoryFlags(TraceCategory* category) {
  uint8_t flags = 0;
  const bool recording = (enabled_modes() & kRecordingMode) != 0;
  if (recording && current_settings_.category_filter().IsCategoryGroupEnabled(category->name())) {
    flags |= kCategoryRecording;
  }
  // The metadata category records during every recording, whatever the category filter says.
  if (recording && TraceCategoryIndex(category) == kCategoryIndexMetadata) {
    flags |= kCategoryRecording;
  }
  if (const OsTraceExportHooks* hooks = GetOsTraceExportHooks()) {
    if (hooks->wants_category_list(category->name())) flags |= kCategoryOsExport;
  }
  uint32_t mask = 0;
  const EventFilterList& filters = *GetEventFilterList();
  const size_t count = std::min(enabled_filter_configurations_.size(), kMaxEventFilters);
  for (size_t i = 0; i < count; ++i) {
    // Note: a configuration that built no filter (an unknown name, missing arguments) has no
    // effect; a bit of its own would make the category's events be offered to nobody and dropped.
    if (i >= filters.size() || filters[i] == nullptr) continue;
    if (enabled_filter_configurations_[i].category_filter.IsCategoryGroupEnabled(
            category->name())) {
      flags |= kCategoryFiltering;
      // Bit i stands for configuration i: with configurations 0 and 2 matching, the mask is 1 | 4
      // = 5.
      mask |= uint32_t{1} << i;
    }
  }
  // Built in locals and stored once each, so a reading thread does not see a half-built value.
  category->filter_mask_.store(mask, std::memory_order_relaxed);
  category->flags_.store(flags, std::memory_order_relaxed);
}

void TraceRecorder::UpdateAllCategoryFlags() {
  // Comes first, because UpdateCategoryFlags gives mask bits only to filters that exist.
  CreateEventFilters();
  const int32_t count = TraceCategoryCount();
  for (int32_t i = 0; i < count; ++i) UpdateCategoryFlags(TraceCategoryAt(i));
}

void TraceRecorder::RefreshOsExportFlags() {
  HeldLock held(&main_lock_);
  const OsTraceExportHooks* hooks = GetOsTraceExportHooks();
  const int32_t count = TraceCategoryCount();
  for (int32_t i = 0; i < count; ++i) {
    TraceCategory* category = TraceCategoryAt(i);
    // Only the export bit changes; the recording and filtering bits computed at the last mode
    // change stay.
    uint8_t flags = category->flags() & ~kCategoryOsExport;
    if (hooks != nullptr && hooks->wants_category_list(category->name())) {
      flags |= kCategoryOsExport;
    }
    category->flags_.store(flags, std::memory_order_relaxed);
  }
}

void TraceRecorder::CreateEventFilters() {
  if ((enabled_modes() & kFilteringMode) == 0) return;
  EventFilterList& filters = *GetEventFilterList();
  // A filled list is kept, so a repeated call while filtering stays on does not rebuild filters
  // that mask bits already refer to.
  if (!filters.empty()) return;
  // Note: every configuration gets its own entry, null when it builds no filter, so that entry i
  // always belongs to configuration i and the mask bits of later configurations do not shift.
  for (const FilterConfiguration& configuration : enabled_filter_configurations_) {
    if (filters.size() >= kMaxEventFilters) break;
    std::unique_ptr<EventFilter> filter;
    if (configuration.name == kNameListFilterName) {
      std::unordered_set<std::string> names;
      if (configuration.ReadNameSetArgument(kNameListArgumentKey, &names)) {
        filter = std::make_unique<NameListFilter>(std::move(names));
      }
    } else if (configuration.name == kPseudoStackFilterName) {
      filter = std::make_unique<PseudoStackFilter>();
    } else if (filter_factory_ != nullptr) {
      filter = filter_factory_(configuration);
    }
    filters.push_back(std::move(filter));
  }
}

void TraceRecorder::ListAddedCategoryNames(std::vector<std::string>* names) {
  const int32_t count = TraceCategoryCount();
  for (int32_t i = kBuiltInCategoryCount; i < count; ++i) {
    names->push_back(TraceCategoryAt(i)->name());
  }
}

// Enabling and disabling. ------------------------------------------------------------------------

uint64_t TraceRecorder::OptionsForSettings(const TraceSettings& settings) {
  uint64_t options;
  switch (settings.record_mode()) {
    case FillUntilFull:
      options = kOptionFillUntilFull;
      break;
    case RingBuffer:
      options = kOptionRingBuffer;
      break;
    case FillLargeBuffer:
      options = kOptionLargeBuffer;
      break;
    case EchoToLog:
      options = kOptionEchoToLog;
      break;
    default:
      // An unknown mode yields no option at all, not even the argument filter; MakeChunkBuffer
      // then falls back to the default buffer.
      return 0;
  }
  if (settings.argument_filter_on()) options |= kOptionArgumentFilter;
  return options;
}

void TraceRecorder::EnableModes(const TraceSettings& settings, uint8_t modes) {
  HeldLock held(&main_lock_);
  const uint64_t new_options = OptionsForSettings(settings);
  // Observers run without the lock and may call in here; a mode change made during that time is
  // dropped, not queued.
  if (dispatching_) return;

  const uint8_t previous_modes = enabled_modes();
  // When no mode was on, the filters of the earlier session are dropped, so that
  // CreateEventFilters builds new ones.
  if (previous_modes == 0) GetEventFilterList()->clear();

  const bool was_recording = (previous_modes & kRecordingMode) != 0;
  if ((modes & kRecordingMode) != 0) {
    if (was_recording) {
      // A second enable extends the running session instead of restarting it: triggers and levels
      // are added, and of thresholds 4096 and 1024 the lower, 1024, stays. The return further down
      // then leaves options, buffer, count and observers alone.
      current_settings_.category_filter().Merge(settings.category_filter());
      MemoryDumpSettings& dumps = current_settings_.memory_dump_settings();
      const MemoryDumpSettings& given = settings.memory_dump_settings();
      dumps.triggers.insert(dumps.triggers.end(), given.triggers.begin(), given.triggers.end());
      dumps.allowed_levels.insert(given.allowed_levels.begin(), given.allowed_levels.end());
      dumps.breakdown_threshold_bytes =
          std::min(dumps.breakdown_threshold_bytes, given.breakdown_threshold_bytes);
      auto& configurations = current_settings_.filter_configurations();
      configurations.insert(configurations.end(), settings.filter_configurations().begin(),
                            settings.filter_configurations().end());
    } else {
      current_settings_ = settings;
    }
  }
  // The first configurations stay in force until filtering is disabled. Filter i and mask bit i
  // refer to configuration i, so adding or swapping entries under running filters would break the
  // assignment.
  if ((modes & kFilteringMode) != 0 && enabled_filter_configurations_.empty()) {
    enabled_filter_configurations_ = settings.filter_configurations();
  }
  current_settings_.filter_configurations() = enabled_filter_configurations_;

  // Stored before the update, because both CreateEventFilters and UpdateCategoryFlags read the
  // modes.
  enabled_modes_.store(previous_modes | modes, std::memory_order_relaxed);
  UpdateAllCategoryFlags();

  if ((modes & kRecordingMode) == 0 || was_recording) return;
  // With unchanged options the buffer stays, and a new recording adds to events that were not
  // flushed. Otherwise the options must be stored first, since MakeChunkBuffer reads them;
  // unflushed events go away with the old buffer.
  if (new_options != options()) {
    options_.store(new_options, std::memory_order_relaxed);
    ReplaceChunkBuffer();
  }
  ++times_enabled_;
  UpdateAllCategoryFlags();
  ApplyInjectedDelaySettings();
  // Comes last, because the lock is released inside and the state may have changed when it
  // returns.
  TellObserversLocked(true);
}

void TraceRecorder::DisableModes() { DisableModes(kRecordingMode); }

void TraceRecorder::DisableModes(uint8_t modes) {
  HeldLock held(&main_lock_);
  DisableModesLocked(modes);
}

void TraceRecorder::DisableModesLocked(uint8_t modes) {
  const uint8_t previous_modes = enabled_modes();
  // Like an enable, a disable made from inside the observer calls is dropped.
  if ((previous_modes & modes) == 0 || dispatching_) return;
  enabled_modes_.store(previous_modes & ~modes, std::memory_order_relaxed);
  if ((modes & kFilteringMode) != 0) enabled_filter_configurations_.clear();
  if ((modes & kRecordingMode) != 0) current_settings_.Clear();
  UpdateAllCategoryFlags();

  if ((previous_modes & kRecordingMode) == 0 || (modes & kRecordingMode) == 0) return;
  // The metadata events go into the buffer through the writer of the trace output, once it is
  // installed; without it the queued ones are dropped.
  if (MetadataWriter writer = metadata_writer_.load(std::memory_order_acquire)) writer(this);
  pending_metadata_events_.clear();
  TellObserversLocked(false);
}

// Entered and left with the main lock held, but without it in between, so callers cannot rely on
// guarded state across the call. The lists are copied because observers may add or remove entries
// while the lock is free.
void TraceRecorder::TellObserversLocked(bool enabled) {
  dispatching_ = true;
  std::vector<TraceModeObserver*> observers = mode_observers_;
  std::vector<PostedObserver> posted;
  for (const auto& entry : posted_mode_observers_) posted.push_back(entry.second);
  main_lock_.Release();

  for (TraceModeObserver* observer : observers) {
    if (enabled) {
      observer->OnTraceEnabled();
    } else {
      observer->OnTraceDisabled();
    }
  }
  for (PostedObserver& entry : posted) {
    entry.runner->PostTask(KILN_FROM_HERE, BindOnce(&CallObserver, entry.observer, enabled));
  }

  // Taken again for the caller, whose HeldLock releases it at the end of its scope.
  AcquireLockWord(&main_lock_);
  dispatching_ = false;
}

TraceSettings TraceRecorder::GetCurrentSettings() {
  HeldLock held(&main_lock_);
  return current_settings_;
}

TraceFillState TraceRecorder::GetFillState() {
  HeldLock held(&main_lock_);
  return TraceFillState{static_cast<uint32_t>(buffer_->EventCapacity()),
                        static_cast<uint32_t>(buffer_->EventCount())};
}

int32_t TraceRecorder::times_enabled() {
  HeldLock held(&main_lock_);
  return times_enabled_;
}

int64_t TraceRecorder::buffer_limit_reached_time() {
  HeldLock held(&main_lock_);
  return buffer_limit_reached_time_;
}

void TraceRecorder::AddModeObserver(TraceModeObserver* observer) {
  HeldLock held(&main_lock_);
  mode_observers_.push_back(observer);
}

void TraceRecorder::RemoveModeObserver(TraceModeObserver* observer) {
  HeldLock held(&main_lock_);
  auto found = std::find(mode_observers_.begin(), mode_observers_.end(), observer);
  if (found != mode_observers_.end()) mode_observers_.erase(found);
}

void TraceRecorder::AddPostedModeObserver(WeakLink<TraceModeObserver> observer) {
  // Calls will arrive through the registering thread's runner. That thread needs one, because
  // TellObserversLocked posts through it without a test.
  RefPtr<TaskRunner> runner = GetCurrentTaskRunner();
  HeldLock held(&main_lock_);
  posted_mode_observers_.emplace(observer.get(), PostedObserver{observer, std::move(runner)});
}

void TraceRecorder::RemovePostedModeObserver(TraceModeObserver* observer) {
  HeldLock held(&main_lock_);
  posted_mode_observers_.erase(observer);
}

void TraceRecorder::SetProcessName(const std::string& name) {
  HeldLock held(&main_lock_);
  process_name_ = name;
}

void TraceRecorder::SetProcessIndex(int32_t index) {
  HeldLock held(&main_lock_);
  process_index_ = index;
}

void TraceRecorder::SetProcessTag(int32_t tag_id, const std::string& text) {
  HeldLock held(&main_lock_);
  if (text.empty()) {
    process_tags_.erase(tag_id);
  } else {
    process_tags_[tag_id] = text;
  }
}

void TraceRecorder::RemoveProcessTag(int32_t tag_id) {
  HeldLock held(&main_lock_);
  process_tags_.erase(tag_id);
}

void TraceRecorder::SetThreadIndex(int32_t thread_id, int32_t index) {
  HeldLock held(&main_lock_);
  thread_indexes_[thread_id] = index;
}

void TraceRecorder::ApplyInjectedDelaySettings() {
  InjectedDelayRegistry* registry = InjectedDelayRegistry::Instance();
  // Clears the registry first, so delays of an earlier recording do not carry over.
  registry->ClearAll();
  for (const std::string& entry : current_settings_.category_filter().delays()) {
    // An entry is a name followed by numbers and mode names in any order. "load;0.25" sets the
    // wait of the delay named load to 250000 microseconds.
    QuotedTokenizer<char> pieces(entry.data(), entry.data() + entry.size(), ";");
    if (!pieces.NextToken()) continue;
    InjectedDelay* delay = registry->Lookup(pieces.TokenAs<std::string>().c_str());
    // Names beyond the registry's capacity share the null delay, which never waits.
    if (delay == registry->null_delay()) continue;
    while (pieces.NextToken()) {
      const std::string piece = pieces.TokenAs<std::string>();
      char* end = nullptr;
      const double seconds = strtod(piece.c_str(), &end);
      // strtod leaves end at the start when it finds no number; the piece is then looked up as a
      // mode, and an unknown mode is ignored.
      if (end == piece.c_str()) {
        const int32_t mode = InjectedDelay::ModeFromName(piece);
        if (mode >= 0) delay->SetMode(mode);
        continue;
      }
      delay->SetWaitLength(static_cast<int64_t>(seconds * 1000000));
    }
  }
}

// Buffers. ---------------------------------------------------------------------------------------

std::unique_ptr<ChunkBuffer> TraceRecorder::MakeChunkBuffer() const {
  const uint64_t options = this->options();
  // Tested in order, so the first matching option decides. kOptionFillUntilFull and no option at
  // all both end at the default size.
  if ((options & kOptionRingBuffer) != 0) {
    return std::make_unique<CyclicChunkBuffer>(kRingBufferChunks);
  }
  if ((options & kOptionEchoToLog) != 0) {
    return std::make_unique<CyclicChunkBuffer>(kEchoBufferChunks);
  }
  if ((options & kOptionLargeBuffer) != 0) {
    return std::make_unique<GrowingChunkBuffer>(kLargeBufferChunks);
  }
  return std::make_unique<GrowingChunkBuffer>(kDefaultBufferChunks);
}

void TraceRecorder::ReplaceChunkBuffer() {
  buffer_ = MakeChunkBuffer();
  // Holders made for the old buffer no longer match, so EnsureThreadChunkHolder replaces them, and
  // pending flush tasks return early.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  // Belongs to the old buffer and is not put back; to keep its events, call
  // ReturnSharedChunkLocked before the swap, as StartFlush does.
  shared_chunk_.reset();
  shared_chunk_index_ = 0;
}

std::unique_ptr<ChunkBuffer> TraceRecorder::TakeBufferLocked() {
  std::unique_ptr<ChunkBuffer> old = std::move(buffer_);
  ReplaceChunkBuffer();
  return old;
}

void TraceRecorder::ReturnSharedChunkLocked() {
  if (shared_chunk_ != nullptr) buffer_->PutChunk(shared_chunk_index_, std::move(shared_chunk_));
}

TraceEvent* TraceRecorder::TakeSharedChunkSlot(RecordedEventHandle* handle, bool check_full) {
  if (shared_chunk_ != nullptr && shared_chunk_->IsFull()) ReturnSharedChunkLocked();
  if (shared_chunk_ == nullptr) {
    shared_chunk_ = buffer_->TakeChunk(&shared_chunk_index_);
    // May stop the recording, which writes metadata through this same function with check_full
    // false and then lets the lock go for the observer calls. The shared chunk can therefore be
    // another one, or none, afterwards.
    if (check_full) StopIfBufferExhausted();
  }
  if (shared_chunk_ == nullptr) return nullptr;
  // Read before NextSlot, while the count is still the index of the slot to come: with 5 slots
  // used the new one is 5.
  const uint32_t event_index = static_cast<uint32_t>(shared_chunk_->used());
  TraceEvent* slot = shared_chunk_->NextSlot();
  if (handle != nullptr) {
    *handle =
        RecordedEventHandle::Make(shared_chunk_->sequence(), shared_chunk_index_, event_index);
  }
  return slot;
}

void TraceRecorder::StopIfBufferExhausted() {
  if (!buffer_->IsExhausted()) return;
  if (buffer_limit_reached_time_ == 0) {
    buffer_limit_reached_time_ =
        SaturatedSub64(MonotonicTime::Now().ToMicroseconds(), time_offset_);
  }
  DisableModesLocked(kRecordingMode);
}

ThreadChunkHolder* TraceRecorder::CurrentThreadChunkHolder() const {
  return static_cast<ThreadChunkHolder*>(chunk_holder_slot_.Get());
}

ThreadChunkHolder* TraceRecorder::EnsureThreadChunkHolder() {
  // A flush reaches holders through tasks on their own threads, so a thread without a task loop
  // gets none.
  if (GetCurrentTaskLoop() == nullptr) return nullptr;
  ThreadChunkHolder* holder = CurrentThreadChunkHolder();
  const uint32_t generation = static_cast<uint32_t>(this->generation());
  // A holder of another generation was made for a buffer that has been swapped out, so it is
  // replaced rather than reused.
  if (holder != nullptr && holder->generation() == generation) return holder;

  ThreadContextTracker* tracker =
      GetContextTrackingMode() != ContextTrackingMode::kOff ? GetThreadContextTracker() : nullptr;
  // Replacing the holder counts as ignored work; the early return above keeps the usual path free
  // of this.
  if (tracker != nullptr) tracker->BeginIgnoredWork();
  delete holder;
  holder = new ThreadChunkHolder(this);
  chunk_holder_slot_.Set(holder);
  if (tracker != nullptr) tracker->EndIgnoredWork();
  return holder;
}

// Memory. ----------------------------------------------------------------------------------------

void TraceRecorder::AddOverhead(OverheadTally* tally) {
  // Gathered in a local tally and added once, so the lock is held only for the buffer and the
  // queue and not for the caller's tally.
  OverheadTally estimate;
  estimate.Add(kOverheadKindRecorder, 1, sizeof(*this), sizeof(*this));
  {
    HeldLock held(&main_lock_);
    buffer_->AddOverhead(&estimate);
    for (const auto& event : pending_metadata_events_) event->EstimateMemoryOverhead(&estimate);
  }
  estimate.Add(kOverheadKindTally, 1, sizeof(estimate), sizeof(estimate));
  tally->AddAll(estimate);
}

}  // namespace base
