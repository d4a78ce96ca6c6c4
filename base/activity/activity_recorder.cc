/*
 * Keeps each thread's current activities as a stack in a shared segment, fed by hooks at lock
 * sites, task runs, waits and process launches. A begin hook goes through BeginActivity to the
 * thread's tracker, which pushes an entry; the tracker and depth index are saved in the call
 * site's record, and the end hook rebuilds a scope from them to pop. Begins and ends must nest on
 * a thread, because a pop just lowers the depth by one. Two pools recycle thread and named-value
 * records, claiming a free one by changing its type. When a child process ends, its data goes to
 * the exit callback before its records are freed.
 */
#include "base/activity/activity_recorder.h"

#include <unistd.h>

#include <cstring>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/metrics/section_record_allocator.h"
#include "base/process/logging.h"
#include "base/process/process_activity_hooks.h"
#include "base/sync/held_lock.h"
#include "base/sync/lock_activity_hooks.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_activity_hooks.h"
#include "base/text/utf_conversion.h"
#include "base/threads/thread_name_registry.h"
#include "base/threads/wait_activity_hooks.h"
#include "win/kernel/threads.h"

namespace base {
namespace {

// Owns the recorder: CreateWithAllocator sets it from null, and ReleaseForTesting swaps it out and
// passes ownership to its caller.
std::atomic<ActivityRecorder*> g_recorder{nullptr};
std::atomic<uint32_t> g_next_data_id{0};

constexpr char kTrackerFailuresName[] = "ActivityRecorder.ThreadTrackers.FailedCount";
constexpr char kTrackerCountName[] = "ActivityRecorder.ThreadTrackers.Count";
// Caps on the references each pool remembers after a record is freed. A freed record beyond the
// cap is not lost, because Take also finds it by walking the queue.
constexpr size_t kThreadPoolCache = 100;
constexpr size_t kNamedValuesPoolCache = 10;

// The acquire load pairs with the release stores of data ids and depths, so whoever sees the new
// value also sees the fields written before it.
uint32_t Load32(const uint32_t& field) {
  return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(field)).load(std::memory_order_acquire);
}

// Relaxed order is enough for fields that are published by a later release store, that of the data
// id for a block or of the depth for an entry.
template <typename T>
void StoreRelaxed(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// What a seam's record keeps of a begun scope, and the scope rebuilt from it.
void KeepScope(const ActivityScope& scope, LockActivityRecord* record) {
  // Only what a pop needs is kept. The scope's named values are not carried over; BeginActivity
  // leaves them null.
  record->tracker = scope.tracker;
  record->depth_index = scope.depth_index;
  record->captured = nullptr;
}

// The lock sites' seam: the same as LockActivity::Begin and End, over the sites' own record.
void BeginLockHook(LockActivityRecord* record, const void* program_counter, const void* lock) {
  ActivityScope scope;
  LockActivity::Begin(&scope, program_counter, lock);
  KeepScope(scope, record);
}

// Serves as the end hook of every table below, since ending an activity does not depend on its
// type. A null tracker, left by a begin that recorded nothing, makes it a no-op.
void EndLockHook(LockActivityRecord* record) {
  ActivityScope scope;
  scope.tracker = static_cast<ThreadTracker*>(record->tracker);
  scope.depth_index = record->depth_index;
  LockActivity::End(&scope);
}

constexpr LockActivityHooks kLockHooks = {&BeginLockHook, &EndLockHook};

// The task loop's seam: every task run is the running thread's current activity.
void BeginTaskHook(LockActivityRecord* record, const void* program_counter,
                   const QueuedTask& task) {
  ActivityScope scope;
  ActivityScope::BeginTaskRun(&scope, program_counter, task.posted_from.program_counter(),
                              task.sequence_number);
  KeepScope(scope, record);
}

constexpr TaskActivityHooks kTaskHooks = {&BeginTaskHook, &EndLockHook};

// Blocking waits of signal events and thread joins.
void BeginEventWaitHook(LockActivityRecord* record, const void* program_counter,
                        const void* address) {
  ActivityScope scope;
  ActivityScope::BeginEventWait(&scope, program_counter, address);
  KeepScope(scope, record);
}

void BeginThreadJoinHook(LockActivityRecord* record, const void* program_counter,
                         win::HANDLE thread) {
  // The joined thread's id is read from its handle before anything else.
  int64_t thread_id = static_cast<int64_t>(win::GetThreadId(thread));
  ActivityScope scope;
  ActivityScope::BeginThreadJoin(&scope, program_counter, thread_id);
  KeepScope(scope, record);
}

constexpr WaitActivityHooks kWaitHooks = {&BeginEventWaitHook, &BeginThreadJoinHook, &EndLockHook};

// Waits for other processes, and the exit codes read from them.
void BeginProcessWaitHook(LockActivityRecord* record, const void* program_counter,
                          int64_t process_id) {
  ActivityScope scope;
  ActivityScope::BeginProcessWait(&scope, program_counter, process_id);
  KeepScope(scope, record);
}

void RecordProcessExitHook(int32_t process_id, int exit_code) {
  if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
    recorder->RecordProcessExit(process_id, exit_code);
  }
}

void RecordProcessLaunchHook(int64_t process_id, std::u16string_view command_line) {
  if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
    recorder->RecordProcessLaunch(process_id, command_line);
  }
}

void RecordShellProcessLaunchHook(int64_t process_id, std::u16string_view program,
                                  std::u16string_view arguments) {
  if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
    recorder->RecordProcessLaunch(process_id, program, arguments);
  }
}

constexpr ProcessActivityHooks kProcessHooks = {&BeginProcessWaitHook, &EndLockHook,
                                                &RecordProcessExitHook, &RecordProcessLaunchHook,
                                                &RecordShellProcessLaunchHook};

// Fatal log messages are kept in the segment for crash analysis.
void RecordFatalMessage(StringSpan text) {
  if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
    recorder->RecordLogMessage(std::string_view(text.data(), text.size()));
  }
}

// With may_create false, a thread without a tracker records nothing. Lock sites need this:
// CreateThreadTracker itself takes the pool lock, and a lock hook that created trackers would come
// back here before the first one was in its slot.
void BeginActivity(ActivityScope* scope, bool may_create, ActivityType type, const void* origin,
                   const void* second_origin, uint64_t data) {
  // Cleared before any early return, so that ending the scope is harmless when there is no
  // recorder or no tracker could be made.
  scope->tracker = nullptr;
  scope->named_values.reset();
  ActivityRecorder* recorder = ActivityRecorder::Get();
  if (!recorder) return;
  ThreadTracker* tracker = recorder->GetCurrentThreadTracker();
  if (!tracker && may_create) tracker = recorder->CreateThreadTracker();
  scope->tracker = tracker;
  if (tracker) scope->depth_index = tracker->Push(type, origin, second_origin, data);
}

// The data of `ref` when it is a record owned by `process_id` and stamped before `before`.
bool OwnedBefore(const RecordAllocator* allocator, RecordAllocator::Reference ref, uint32_t type,
                 int64_t process_id, WallTime before) {
  // The strict comparison protects a later process that was given the same id. With an exit time
  // of 500, a record stamped 499 belongs to the ended process, while one stamped 500 or later is
  // left alone.
  const auto* owner =
      static_cast<const OwningProcess*>(allocator->PayloadOf(ref, type, sizeof(OwningProcess)));
  int64_t owner_id = 0, stamp = 0;
  return owner && ReadOwningProcess(owner, &owner_id, &stamp) && owner_id == process_id &&
         stamp < before.ToMicrosecondsSince1601();
}

}  // namespace

// --- Owning-process blocks ---

void StampOwningProcess(OwningProcess* block) {
  // The data id is stored last, with release order, so a reader that finds it nonzero also finds
  // the process id and stamp.
  ActivityRecorder* recorder = ActivityRecorder::Get();
  int64_t process_id = recorder ? recorder->process_id() : static_cast<int64_t>(getpid());
  StoreRelaxed(block->process_id, process_id);
  StoreRelaxed(block->create_stamp, WallTime::Now().ToMicrosecondsSince1601());
  uint32_t id;
  // Zero marks a block without an owner, so the counter skips it on wrap-around: after 0xFFFFFFFF
  // the sum is 0, the loop runs again and the id becomes 1.
  do {
    id = g_next_data_id.fetch_add(1, std::memory_order_relaxed) + 1;
  } while (id == 0);
  std::atomic_ref<uint32_t>(block->data_id).store(id, std::memory_order_release);
}

// Reads the id before and after the other fields and fails if it changed, which happens when the
// record is cleared or stamped anew in between. The outputs may already be written by then, so use
// them only when the result is true.
bool ReadOwningProcess(const OwningProcess* block, int64_t* process_id, int64_t* create_stamp) {
  uint32_t data_id = Load32(block->data_id);
  if (data_id == 0) return false;
  *process_id = std::atomic_ref<int64_t>(const_cast<int64_t&>(block->process_id)).load();
  *create_stamp = std::atomic_ref<int64_t>(const_cast<int64_t&>(block->create_stamp)).load();
  return Load32(block->data_id) == data_id;
}

// --- ThreadTracker ---

ThreadTracker::ThreadTracker(void* header, size_t size)
    : header_(static_cast<ThreadRecordHeader*>(header)),
      entries_(header ? reinterpret_cast<ActivityEntry*>(static_cast<uint8_t*>(header) +
                                                         sizeof(ThreadRecordHeader))
                      : nullptr),
      capacity_(
          size >= sizeof(ThreadRecordHeader)
              ? static_cast<uint32_t>((size - sizeof(ThreadRecordHeader)) / sizeof(ActivityEntry))
              : 0) {
  // A smaller payload is left unwritten and the tracker stays invalid. The limit of 480 is 224 + 2
  // * 128; the recorder's own records, 224 + 16 * 128 bytes, get a capacity of 16.
  if (!header_ || size < kMinThreadRecordPayload) return;
  if (Load32(header_->owner.data_id) != 0) {
    // Note: validity of a record that already carries a block comes from its fields alone (the
    // valid byte would otherwise depend on itself and never become true).
    valid_ = FieldsValid();
    return;
  }
  // All header fields are filled before StampOwningProcess publishes the data id, so another
  // process does not take a half-filled header for a claimed one.
  StoreRelaxed(header_->thread_id, static_cast<int64_t>(gettid()));
  StoreRelaxed(header_->start_time, WallTime::Now().ToMicrosecondsSince1601());
  StoreRelaxed(header_->start_ticks, MonotonicTime::Now().ToMicroseconds());
  StoreRelaxed(header_->capacity, capacity_);
  const char* name = GetThreadNameRegistry()->GetName(static_cast<uint32_t>(gettid()));
  // At most 31 characters fit before the terminator. A shorter name leaves the bytes after its
  // terminator as they were, and FieldsValid wants byte 31 to be zero, so the record must arrive
  // cleared.
  size_t length = strnlen(name, sizeof(header_->thread_name) - 1);
  std::memcpy(header_->thread_name, name, length);
  header_->thread_name[length] = '\0';
  StampOwningProcess(&header_->owner);
  valid_ = true;
}

ThreadTracker::~ThreadTracker() = default;

// The fields are checked again on each call because they live in shared memory and can be cleared
// after construction.
bool ThreadTracker::IsValid() const { return FieldsValid() && valid_; }

// The stored capacity must equal the one computed from the payload size, so a record written for
// another size is rejected.
bool ThreadTracker::FieldsValid() const {
  if (!header_) return false;
  return Load32(header_->owner.data_id) != 0 && header_->owner.process_id != 0 &&
         header_->thread_id != 0 && header_->start_time != 0 && header_->start_ticks != 0 &&
         header_->capacity == capacity_ &&
         header_->thread_name[sizeof(header_->thread_name) - 1] == '\0';
}

uint32_t ThreadTracker::depth() const { return header_ ? Load32(header_->depth) : 0; }

// The depth rises even when the stack is full, so that pushes and pops stay balanced. With
// capacity 16, the 17th nested push stores no entry, returns 16 and sets the depth to 17; the
// matching end finds 16 outside the entries and only pops.
uint32_t ThreadTracker::Push(ActivityType type, const void* origin, const void* second_origin,
                             uint64_t data) {
  uint32_t depth = Load32(header_->depth);
  if (depth < capacity_) {
    ActivityEntry& entry = entries_[depth];
    StoreRelaxed(entry.time, MonotonicTime::Now().ToMicroseconds());
    StoreRelaxed(entry.origin, reinterpret_cast<uint64_t>(origin));
    StoreRelaxed(entry.second_origin, reinterpret_cast<uint64_t>(second_origin));
    std::memset(entry.reserved1, 0, 8);
    StoreRelaxed(entry.type, static_cast<uint8_t>(type));
    StoreRelaxed(entry.data, data);
  }
  // Only this thread raises its depth; others read it.
  std::atomic_ref<uint32_t>(header_->depth).store(depth + 1, std::memory_order_release);
  return depth;
}

// The index is ignored: whatever is on top goes. Each call needs an earlier Push, since
// subtracting from depth 0 would wrap to 0xFFFFFFFF.
void ThreadTracker::Pop(uint32_t) {
  std::atomic_ref<uint32_t>(header_->depth).fetch_sub(1, std::memory_order_acq_rel);
  std::atomic_ref<uint32_t>(header_->change_word).store(0, std::memory_order_release);
}

// --- Scopes ---

void ActivityScope::BeginTaskRun(ActivityScope* scope, const void* origin, const void* posted_from,
                                 int32_t sequence_number) {
  // Widening to int64 first keeps the sign: sequence number -1 is stored with all 64 bits set and
  // reads back as -1.
  BeginActivity(scope, true, kActivityTaskRun, origin, posted_from,
                static_cast<uint64_t>(static_cast<int64_t>(sequence_number)));
}

void ActivityScope::BeginEventWait(ActivityScope* scope, const void* origin, const void* address) {
  BeginActivity(scope, true, kActivityEventWait, origin, nullptr,
                reinterpret_cast<uint64_t>(address));
}

void ActivityScope::BeginThreadJoin(ActivityScope* scope, const void* origin, int64_t thread_id) {
  BeginActivity(scope, true, kActivityThreadJoin, origin, nullptr,
                static_cast<uint64_t>(thread_id));
}

void ActivityScope::BeginProcessWait(ActivityScope* scope, const void* origin, int64_t process_id) {
  BeginActivity(scope, true, kActivityProcessWait, origin, nullptr,
                static_cast<uint64_t>(process_id));
}

void LockActivity::Begin(ActivityScope* scope, const void* origin, const void* lock) {
  BeginActivity(scope, false, kActivityLockAcquire, origin, nullptr,
                reinterpret_cast<uint64_t>(lock));
}

void LockActivity::End(ActivityScope* scope) {
  ThreadTracker* tracker = scope->tracker;
  // An index at or past the capacity comes from a push that stored no entry, so there is nothing
  // to tidy up.
  if (tracker && scope->depth_index < tracker->capacity()) {
    ActivityEntry& entry = tracker->entries()[scope->depth_index];
    uint32_t named_ref = Load32(entry.named_values_ref);
    if (named_ref != 0) {
      if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
        ActivityRecordPool* pool = recorder->named_values_pool();
        // Taking this lock can itself be recorded as an activity. The entry being ended is still
        // on the stack, so the nested one lands in the next slot; popping first would let it
        // overwrite this entry while it is in use.
        HeldLock held(pool->lock());
        pool->Give(named_ref);
      }
      std::atomic_ref<uint32_t>(entry.named_values_ref).store(0, std::memory_order_release);
    }
  }
  scope->named_values.reset();
  if (tracker) tracker->Pop(scope->depth_index);
}

// --- ActivityRecordPool ---

ActivityRecordPool::ActivityRecordPool(RecordAllocator* allocator, uint32_t active_type,
                                       size_t record_size, size_t cache_capacity,
                                       bool make_iterable)
    : allocator_(allocator),
      active_type_(active_type),
      free_type_(~active_type),
      record_size_(record_size),
      cache_capacity_(cache_capacity),
      make_iterable_(make_iterable),
      iterator_(allocator) {}

// Cached references are only hints, since another process sharing the segment may have taken the
// record meanwhile. The Retype from the free to the active type is the actual claim, and a
// reference that fails it is dropped. Nothing is cleared here because records are cleared when
// they are freed.
RecordAllocator::Reference ActivityRecordPool::Take() {
  while (!cache_.empty()) {
    RecordAllocator::Reference ref = cache_.back();
    cache_.pop_back();
    if (allocator_->PayloadOf(ref, free_type_, record_size_) &&
        allocator_->Retype(ref, active_type_, free_type_, false)) {
      return ref;
    }
  }
  // Walk the queue for a free record, from where the last walk stopped, once around.
  RecordAllocator::Reference start = iterator_.last();
  bool wrapped = false;
  for (;;) {
    uint32_t type = 0;
    RecordAllocator::Reference ref = iterator_.Next(&type);
    if (ref == 0) {
      // A walk that started at the head has seen the whole queue at its first end. One that
      // started midway rewinds once to cover the earlier records, and stops when it meets its
      // starting record again.
      if (wrapped || start == RecordAllocator::kQueueEnd) break;
      wrapped = true;
      iterator_.Reset();
      continue;
    }
    // The payload check passes over free records too small for this pool before trying to claim
    // one.
    if (type == free_type_ && allocator_->PayloadOf(ref, free_type_, record_size_) &&
        allocator_->Retype(ref, active_type_, free_type_, false)) {
      return ref;
    }
    if (wrapped && ref == start) break;
  }
  RecordAllocator::Reference ref = allocator_->Allocate(record_size_, active_type_);
  // Queueing makes the record visible to later walks, both those looking for a free record and the
  // clean-up after the process ends.
  if (ref != 0 && make_iterable_) allocator_->Enqueue(ref);
  return ref;
}

// Clearing also zeroes the data id, which is what lets the next ThreadTracker over this record
// claim it as fresh instead of checking it.
void ActivityRecordPool::Give(RecordAllocator::Reference ref) {
  allocator_->Retype(ref, free_type_, active_type_, /*clear=*/true);
  if (cache_.size() < cache_capacity_) cache_.push_back(ref);
}

// --- ActivityRecorder ---

// The tracker kept in the calling thread's slot; destroying it gives the record back.
class ActivityRecorder::ManagedTracker : public ThreadTracker {
 public:
  ManagedTracker(ActivityRecorder* recorder, RecordAllocator::Reference ref, void* payload,
                 size_t size)
      : ThreadTracker(payload, size), recorder_(recorder), ref_(ref) {}
  ActivityRecorder* recorder() const { return recorder_; }
  RecordAllocator::Reference ref() const { return ref_; }

 private:
  // The slot's destructor receives nothing but the tracker, so the tracker carries the recorder
  // and the reference needed to return its record.
  ActivityRecorder* const recorder_;
  const RecordAllocator::Reference ref_;
};

// The pools keep a raw pointer to the allocator, so allocator_ must stay declared ahead of them:
// it is then constructed before them and destroyed after them.
ActivityRecorder::ActivityRecorder(std::unique_ptr<RecordAllocator> allocator)
    : allocator_(std::move(allocator)),
      thread_record_size_(kThreadRecordPayload),
      process_id_(static_cast<int64_t>(getpid())),
      thread_pool_(allocator_.get(), kThreadRecordType, kThreadRecordPayload, kThreadPoolCache,
                   true),
      named_values_pool_(allocator_.get(), kActivityDataRecordType, kNamedValuesPayload,
                         kNamedValuesPoolCache, true) {
  tracker_slot_.Allocate(&ActivityRecorder::DestroyTracker);
}

ActivityRecorder::~ActivityRecorder() {
  // The calling thread's tracker goes with the recorder; other threads' trackers must be gone.
  auto* mine = static_cast<ManagedTracker*>(tracker_slot_.Get());
  // Emptied before the tracker is deleted, so that a lookup made during the release cannot return
  // a dangling pointer.
  tracker_slot_.Set(nullptr);
  if (mine) ReleaseThreadRecord(mine);
  tracker_slot_.Free();
}

void ActivityRecorder::CreateWithAllocator(std::unique_ptr<RecordAllocator> allocator) {
  auto* recorder = new ActivityRecorder(std::move(allocator));
  ActivityRecorder* expected = nullptr;
  // Published before the process data is made, so that stamping the record finds this recorder and
  // uses its process id.
  KILN_CHECK(g_recorder.compare_exchange_strong(expected, recorder, std::memory_order_acq_rel),
             "an activity recorder is already installed");
  // The process data: one record, stamped with this process, kept for the process.
  RecordAllocator* memory = recorder->allocator();
  RecordAllocator::Reference ref = memory->Allocate(kProcessDataPayload, kProcessDataRecordType);
  if (void* payload = memory->PayloadOf(ref, kProcessDataRecordType, kProcessDataPayload)) {
    recorder->process_data_ = std::make_unique<ActivityNamedValues>(payload, kProcessDataPayload);
    // Queued only after the constructor above has stamped the block, so a walk does not come
    // across the record without its owner.
    memory->Enqueue(ref);
  } else {
    // With no room in the segment an empty store is used instead. It ignores values set on it, so
    // the setters need no null check.
    recorder->process_data_ = std::make_unique<ActivityNamedValues>(nullptr, 0);
  }
  InstallActivityHooks();
}

bool ActivityRecorder::CreateWithNewSection(uint64_t size, uint64_t id, std::string_view name) {
  auto section = std::make_unique<MemorySection>();
  if (!section->CreateAnonymousMapped(size)) return false;
  CreateWithAllocator(
      std::make_unique<SectionRecordAllocator>(std::move(section), id, name, false));
  return true;
}

ActivityRecorder* ActivityRecorder::Get() { return g_recorder.load(std::memory_order_acquire); }

// The hooks stay installed and find a null recorder from then on. Returns an empty pointer when
// none was installed.
std::unique_ptr<ActivityRecorder> ActivityRecorder::ReleaseForTesting() {
  return std::unique_ptr<ActivityRecorder>(g_recorder.exchange(nullptr));
}

void InstallActivityHooks() {
  InstallLockActivityHooks(&kLockHooks);
  InstallTaskActivityHooks(&kTaskHooks);
  InstallWaitActivityHooks(&kWaitHooks);
  InstallProcessActivityHooks(&kProcessHooks);
  InstallFatalMessageRecorder(&RecordFatalMessage);
}

ThreadTracker* ActivityRecorder::GetCurrentThreadTracker() {
  return static_cast<ThreadTracker*>(tracker_slot_.Get());
}

ThreadTracker* ActivityRecorder::CreateThreadTracker() {
  RecordAllocator::Reference ref;
  {
    // The lock covers only the pool. While it is held the thread's slot is still empty, so the
    // lock hook records nothing for it.
    HeldLock held(thread_pool_.lock());
    ref = thread_pool_.Take();
  }
  if (ref == 0) {
    if (Histogram* failures = Histogram::GetOrCreate(kTrackerFailuresName, 1, 1000, 50, 1)) {
      // The sample is the number of live trackers at the failure. The slot stays empty, so the
      // thread's next activity that may create a tracker tries again and can add another sample.
      failures->Add(thread_count());
    }
    return nullptr;
  }
  void* payload = allocator_->PayloadOf(ref, kThreadRecordType, sizeof(ThreadRecordHeader));
  KILN_CHECK(payload != nullptr, "thread record vanished");
  auto* tracker = new ManagedTracker(this, ref, payload, thread_record_size_);
  // Set only once the tracker is fully built, because from here on any hook on this thread may
  // push to it.
  tracker_slot_.Set(tracker);
  int32_t count = thread_count_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (LinearBucketHistogram* counts =
          LinearBucketHistogram::GetOrCreate(kTrackerCountName, 1, 100, 101, 1)) {
    counts->Add(count);
  }
  return tracker;
}

void ActivityRecorder::DestroyTracker(void* value) {
  auto* tracker = static_cast<ManagedTracker*>(value);
  tracker->recorder()->ReleaseThreadRecord(tracker);
}

void ActivityRecorder::ReleaseThreadRecord(ManagedTracker* tracker) {
  thread_count_.fetch_sub(1, std::memory_order_relaxed);
  // Copied out first because the reference is a member of the tracker deleted on the next line.
  // The tracker goes before the record is given back, since another thread may take the record at
  // once.
  RecordAllocator::Reference ref = tracker->ref();
  delete tracker;
  HeldLock held(thread_pool_.lock());
  thread_pool_.Give(ref);
}

// A 5-character message takes 6 bytes. The last one is for a terminator that is not written here,
// so the memory must arrive zeroed. The record is queued after the copy, so readers do not meet a
// partial text, and a full segment drops the message.
void ActivityRecorder::RecordLogMessage(std::string_view text) {
  RecordAllocator::Reference ref =
      allocator_->AllocateUncounted(text.size() + 1, kLogMessageRecordType);
  if (auto* payload =
          static_cast<char*>(allocator_->PayloadOf(ref, kLogMessageRecordType, text.size() + 1))) {
    std::memcpy(payload, text.data(), text.size());
    allocator_->Enqueue(ref);
  }
}

void ActivityRecorder::SetProcessText(std::string_view name, std::string_view value) {
  // The prefix keeps texts apart from the integer's key: the name "process-value" becomes
  // "text.process-value" and cannot overwrite it.
  std::string key = kProcessTextPrefix;
  key.append(name);
  HeldLock held(&process_data_lock_);
  process_data_->Set(key, ActivityNamedValues::kString, value.data(), value.size());
}

void ActivityRecorder::SetProcessInteger(int32_t value) {
  HeldLock held(&process_data_lock_);
  process_data_->SetInt(kProcessIntegerKey, value);
}

void ActivityRecorder::RecordProcessLaunch(int64_t process_id, std::u16string_view command_line) {
  std::string text;
  ConvertWideToUtf8Into(command_line.data(), command_line.size(), &text);
  HeldLock held(&process_lock_);
  // Process ids are reused, and emplace alone would keep the command line of an earlier process
  // with this id.
  launched_processes_.erase(process_id);
  launched_processes_.emplace(process_id, std::move(text));
}

void ActivityRecorder::RecordProcessLaunch(int64_t process_id, std::u16string_view program,
                                           std::u16string_view arguments) {
  std::u16string command_line;
  // A program path with a space is quoted so that it stays one word: my tool.exe with argument -v
  // becomes "my tool.exe" -v, while tool.exe gives tool.exe -v.
  if (program.find(u' ') != std::u16string_view::npos) {
    command_line.append(u"\"").append(program).append(u"\" ");
  } else {
    command_line.append(program).append(u" ");
  }
  command_line.append(arguments);
  RecordProcessLaunch(process_id, command_line);
}

// The lock is released before the clean-up starts because CleanUpAfterProcess takes it again. A
// process whose launch was not recorded is still cleaned up, with an empty command line.
void ActivityRecorder::RecordProcessExit(int64_t process_id, int32_t exit_code) {
  std::string command_line;
  RefPtr<TaskRunner> runner;
  {
    HeldLock held(&process_lock_);
    runner = exit_runner_;
    auto it = launched_processes_.find(process_id);
    if (it != launched_processes_.end()) {
      command_line = std::move(it->second);
      launched_processes_.erase(it);
    }
  }
  // Taken now, not when a posted task runs, so records that a new process with the same id stamps
  // in the meantime are spared.
  WallTime exit_time = WallTime::Now();
  if (runner && !runner->IsCurrentSequence()) {
    // Bound to run once: a second run of the clean-up is a fatal trap.
    runner->PostTaskAfter(KILN_FROM_HERE,
                          BindOnce(&ActivityRecorder::CleanUpAfterProcess, this, process_id,
                                   exit_time, exit_code, std::move(command_line)),
                          Duration());
    return;
  }
  CleanUpAfterProcess(process_id, exit_time, exit_code, command_line);
}

void ActivityRecorder::SetProcessExitCallback(ProcessExitCallback callback,
                                              RefPtr<TaskRunner> runner) {
  HeldLock held(&process_lock_);
  exit_callback_ = std::move(callback);
  exit_runner_ = std::move(runner);
}

void ActivityRecorder::CleanUpAfterProcess(int64_t process_id, WallTime exit_time,
                                           int32_t exit_code, const std::string& command_line) {
  ProcessExitCallback callback;
  {
    // Read when the clean-up runs, so a posted one uses the callback installed by then. The copy
    // lets it run without the lock, which leaves it free to call back into the recorder.
    HeldLock held(&process_lock_);
    callback = exit_callback_;
  }
  if (callback) {
    std::map<std::string, ActivityNamedValues::TypedValue> data;
    RecordAllocator::Iterator it(allocator_.get());
    for (RecordAllocator::Reference ref = it.NextOfType(kProcessDataRecordType); ref != 0;
         ref = it.NextOfType(kProcessDataRecordType)) {
      if (!OwnedBefore(allocator_.get(), ref, kProcessDataRecordType, process_id, exit_time)) {
        continue;
      }
      uint32_t size = allocator_->PayloadSize(ref);
      ActivityNamedValues values(allocator_->PayloadOf(ref, kProcessDataRecordType, size), size);
      // The result is not needed: a failed snapshot leaves the map empty, and the callback still
      // hears of the exit. The search ends at the first matching record.
      values.Snapshot(&data);
      break;
    }
    int64_t process_integer = 0;
    // Without the key the callback gets 0; it can tell that from a stored 0 by looking in the map.
    auto found = data.find(kProcessIntegerKey);
    if (found != data.end()) process_integer = static_cast<int64_t>(found->second.number);
    callback.Run(process_id, exit_time, exit_code, process_integer, command_line, data);
  }

  // Everything the process left behind becomes free records of their pools.
  RecordAllocator::Iterator it(allocator_.get());
  // This second walk must follow the callback, since freeing clears the data it was given a copy
  // of. Log messages are not among the types below, so they outlive their process, and records
  // that are already free do not match either.
  uint32_t type = 0;
  for (RecordAllocator::Reference ref = it.Next(&type); ref != 0; ref = it.Next(&type)) {
    if (type != kThreadRecordType && type != kProcessDataRecordType &&
        type != kActivityDataRecordType && type != kUserDataRecordType) {
      continue;
    }
    if (OwnedBefore(allocator_.get(), ref, type, process_id, exit_time)) {
      allocator_->Retype(ref, ~type, type, /*clear=*/true);
    }
  }
}

}  // namespace base
