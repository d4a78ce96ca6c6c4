// What every thread of this process is doing, kept in a shared segment for other processes and
// for analysis after a crash.
//
//   base::ActivityRecorder::CreateWithNewSection(1 << 20, /*id=*/1, "Activity");  // at start-up
//
//   {
//     base::ActivityScope scope;
//     base::ActivityScope::BeginEventWait(&scope, base::GetCallerAddress(), &event);
//     ...wait...
//     base::LockActivity::End(&scope);
//   }
//
// Each thread takes one record (type 0x5D7381B3) at its first activity other than a lock
// acquisition and keeps it until it ends; the record holds a stack of 128-byte activity entries:
// running a task, acquiring a lock, waiting for an event, joining a thread, waiting for a
// process. The recorder also keeps the process's named values (record type 0x615EDEDA), stores
// log messages as records (0x4CF434FA), remembers launched child processes and, when one ends,
// hands its data to an exit callback and frees the records it left behind (each freed record
// takes the bitwise complement of its type, so its pool reuses it).
//
// The recorder is optional: every operation first reads the process-wide pointer and does
// nothing without a recorder. Binary layouts (little-endian, payload offsets):
//   thread record: owning process (24), thread id (int64 at 24), start time (32), start ticks
//     (40), capacity N (uint32 at 48), depth (56), change word (60), thread name (32 bytes at
//     192), then N entries of 128 bytes at 224.
//   entry: time (int64 at 0), origin (uint64 at 8), second origin (16), named-values reference
//     (uint32 at 104), type (uint8 at 112), data (uint64 at 120).
//
// Threads: a thread writes only its own record; beginning and ending an activity take no lock
// and allocate nothing. The two record pools and the process data each have their own lock.

#ifndef BASE_ACTIVITY_ACTIVITY_RECORDER_H_
#define BASE_ACTIVITY_ACTIVITY_RECORDER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/activity/activity_named_values.h"
#include "base/activity/owning_process.h"
#include "base/callback/callback.h"
#include "base/memory/keep_alive.h"
#include "base/memory/ref_counted_object.h"
#include "base/metrics/record_allocator.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/threads/thread_slot.h"
#include "base/time/time_values.h"

namespace base {

inline constexpr uint32_t kThreadRecordType = 0x5D7381B3;
inline constexpr uint32_t kLogMessageRecordType = 0x4CF434FA;
inline constexpr uint32_t kProcessDataRecordType = 0x615EDEDA;
inline constexpr uint32_t kActivityDataRecordType = 0x05DB5F42;
inline constexpr uint32_t kUserDataRecordType = 0x615EDDDA;

enum ActivityType : uint8_t {
  kActivityTaskRun = 0x10,
  kActivityLockAcquire = 0x20,
  kActivityEventWait = 0x30,
  kActivityThreadJoin = 0x41,
  kActivityProcessWait = 0x51,
};

struct ActivityEntry {
  int64_t time;
  uint64_t origin;
  uint64_t second_origin;
  uint8_t reserved1[80];
  uint32_t named_values_ref;
  uint32_t reserved2;
  uint8_t type;
  uint8_t reserved3[7];
  uint64_t data;
};
static_assert(sizeof(ActivityEntry) == 128);

struct ThreadRecordHeader {
  OwningProcess owner;
  int64_t thread_id;
  int64_t start_time;
  int64_t start_ticks;
  uint32_t capacity;
  uint32_t reserved1;
  uint32_t depth;
  uint32_t change_word;
  uint8_t reserved2[128];
  char thread_name[32];
};
static_assert(sizeof(ThreadRecordHeader) == 224);

inline constexpr size_t kMinThreadRecordPayload = 480;

// The calling thread's view of one thread record.
class ThreadTracker {
 public:
  // Over `size` payload bytes at `header` (null allowed): a fresh record (data id 0) is claimed
  // for the calling thread when it has room for two entries; a record that carries a block is
  // checked instead.
  ThreadTracker(void* header, size_t size);
  ThreadTracker(const ThreadTracker&) = delete;
  ThreadTracker& operator=(const ThreadTracker&) = delete;
  virtual ~ThreadTracker();

  // Pushes one activity; gives its depth index (the depth before the push).
  uint32_t Push(ActivityType type, const void* origin, const void* second_origin, uint64_t data);
  // Pops the activity of `depth_index`.
  void Pop(uint32_t depth_index);

  bool IsValid() const;
  ThreadRecordHeader* header() const { return header_; }
  ActivityEntry* entries() const { return entries_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t depth() const;

 private:
  bool FieldsValid() const;

  ThreadRecordHeader* header_;
  ActivityEntry* entries_;
  uint32_t capacity_;
  bool valid_ = false;
};

class ActivityNamedValues;

// The record of one activity on the stack of the site that began it.
struct ActivityScope {
  ThreadTracker* tracker = nullptr;
  uint32_t depth_index = 0;
  std::unique_ptr<ActivityNamedValues> named_values;

  // Running a task: `posted_from` is the program counter of the task's posting location, the
  // data its sequence number.
  static void BeginTaskRun(ActivityScope* scope, const void* origin, const void* posted_from,
                           int32_t sequence_number);
  // Waiting for an event whose handle lives at `address`.
  static void BeginEventWait(ActivityScope* scope, const void* origin, const void* address);
  // Joining the thread of operating-system id `thread_id`.
  static void BeginThreadJoin(ActivityScope* scope, const void* origin, int64_t thread_id);
  // Waiting for the process of id `process_id`.
  static void BeginProcessWait(ActivityScope* scope, const void* origin, int64_t process_id);
};

// Lock acquisitions: recorded only on threads that already have a tracker (a lock site never
// creates one), so they can run at every lock site, the recorder's own included.
struct LockActivity {
  static void Begin(ActivityScope* scope, const void* origin, const void* lock);
  // Ends any activity begun on `scope`.
  static void End(ActivityScope* scope);
};

// Records of one type handed out and taken back; freed records take the complement of the type.
class ActivityRecordPool {
 public:
  ActivityRecordPool(RecordAllocator* allocator, uint32_t active_type, size_t record_size,
                     size_t cache_capacity, bool make_iterable);

  // A record of the active type: from the cache, a free record of the segment, or a new one; 0
  // when the segment is full. The caller holds `lock()`.
  RecordAllocator::Reference Take();
  // Clears the record and gives it the free type. The caller holds `lock()`.
  void Give(RecordAllocator::Reference ref);

  LockWord* lock() { return &lock_; }
  size_t record_size() const { return record_size_; }
  uint32_t free_type() const { return free_type_; }

 private:
  RecordAllocator* const allocator_;
  const uint32_t active_type_;
  const uint32_t free_type_;
  const size_t record_size_;
  const size_t cache_capacity_;
  const bool make_iterable_;
  RecordAllocator::Iterator iterator_;
  std::vector<RecordAllocator::Reference> cache_;
  LockWord lock_;
};

class ActivityRecorder {
 public:
  // What the exit callback receives about an ended child process.
  using ProcessExitCallback =
      Callback<void(int64_t process_id, WallTime exit_time, int32_t exit_code,
                    int64_t process_integer, const std::string& command_line,
                    const std::map<std::string, ActivityNamedValues::TypedValue>& data)>;

  // Thread records of this payload size, with room for (size - 224) / 128 entries.
  static constexpr size_t kThreadRecordPayload = 224 + 16 * 128;
  static constexpr size_t kProcessDataPayload = 2048;
  static constexpr size_t kNamedValuesPayload = 512;

  // Installs the process's recorder over `allocator`'s segment (a second one is a fatal trap).
  static void CreateWithAllocator(std::unique_ptr<RecordAllocator> allocator);
  // The same over a new anonymous shared section of `size` bytes; false when it cannot be made.
  static bool CreateWithNewSection(uint64_t size, uint64_t id, std::string_view name);
  // The installed recorder, or null.
  static ActivityRecorder* Get();
  // Takes the recorder out again (tests).
  static std::unique_ptr<ActivityRecorder> ReleaseForTesting();

  ~ActivityRecorder();

  // The calling thread's tracker, or null; `CreateThreadTracker` makes one.
  ThreadTracker* GetCurrentThreadTracker();
  ThreadTracker* CreateThreadTracker();

  void RecordLogMessage(std::string_view text);
  // Process data: a text under a prefixed key, and one integer under a fixed key that the exit
  // handling of the parent reads back.
  void SetProcessText(std::string_view name, std::string_view value);
  void SetProcessInteger(int32_t value);

  void RecordProcessLaunch(int64_t process_id, std::u16string_view command_line);
  void RecordProcessLaunch(int64_t process_id, std::u16string_view program,
                           std::u16string_view arguments);
  // Forgets the launch and cleans up after the process (at once, or on the exit runner).
  void RecordProcessExit(int64_t process_id, int32_t exit_code);
  // Gives the process's data to the exit callback, then frees every record it owned that was
  // stamped before `exit_time`.
  void CleanUpAfterProcess(int64_t process_id, WallTime exit_time, int32_t exit_code,
                           const std::string& command_line);
  // The callback given each ended child's data; with a runner, exits reported on other
  // sequences are handled by a task posted to it.
  void SetProcessExitCallback(ProcessExitCallback callback, RefPtr<TaskRunner> runner = nullptr);

  RecordAllocator* allocator() const { return allocator_.get(); }
  int64_t process_id() const { return process_id_; }
  int32_t thread_count() const { return thread_count_.load(std::memory_order_relaxed); }
  ActivityRecordPool* named_values_pool() { return &named_values_pool_; }

  static constexpr char kProcessIntegerKey[] = "process-value";  // 13 characters
  static constexpr char kProcessTextPrefix[] = "text.";

 private:
  class ManagedTracker;

  explicit ActivityRecorder(std::unique_ptr<RecordAllocator> allocator);
  static void DestroyTracker(void* tracker);
  void ReleaseThreadRecord(ManagedTracker* tracker);

  std::unique_ptr<RecordAllocator> allocator_;
  const size_t thread_record_size_;
  const int64_t process_id_;
  ThreadSlot tracker_slot_;
  std::atomic<int32_t> thread_count_{0};
  ActivityRecordPool thread_pool_;
  ActivityRecordPool named_values_pool_;
  LockWord process_data_lock_;
  std::unique_ptr<ActivityNamedValues> process_data_;
  LockWord process_lock_;
  std::map<int64_t, std::string> launched_processes_;
  RefPtr<TaskRunner> exit_runner_;
  ProcessExitCallback exit_callback_;
};

// Connects the recorder to the lock sites and to the task loop's task runs (done by the
// recorder's creation; idempotent). Without a recorder the hooks record nothing.
void InstallActivityHooks();

}  // namespace base

#endif  // BASE_ACTIVITY_ACTIVITY_RECORDER_H_
