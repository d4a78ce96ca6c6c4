// TaskBirthInfo: the task-statistics part at the head of every queued task, and the statistics
// clock in whole milliseconds.
//
//   base::TaskBirthInfo birth(KILN_FROM_HERE, base::MonotonicTime());   // an immediate task
//   ...when it runs: queue time = timer start - birth.time_posted
//
// Made on the posting thread; afterwards it travels with its task and is read on the thread that
// runs it.

#ifndef BASE_TASKS_TASK_BIRTH_INFO_H_
#define BASE_TASKS_TASK_BIRTH_INFO_H_

#include <stdint.h>

#include "base/callback/code_location.h"
#include "base/tasks/task_stats.h"
#include "base/time/time_values.h"

namespace base {

struct BirthRecord;

struct TaskBirthInfo {
  // Records the birth in the posting thread's statistics (only while they record and the thread
  // has a record) and notes the time posted (the clock hook, else NowInMs while statistics
  // record, else 0).
  // Optimization: inline, since every post makes one; recording is out of line.
  TaskBirthInfo(const CodeLocation& posted_from, MonotonicTime delayed_run_time)
      : birth(nullptr), time_posted(TaskStatsNow()), delayed_run_time(delayed_run_time) {
    if (GetTaskStatsStatus() > kTaskStatsInactive) RecordBirth(posted_from);
  }

  // The birth record of the posting location, or null when statistics were off.
  BirthRecord* birth;
  // Statistics-clock milliseconds; 0 when not measured.
  int32_t time_posted;
  // When the task is due; the null time for an immediate task.
  MonotonicTime delayed_run_time;

 private:
  // Records the birth in the posting thread's statistics when the thread has a record.
  void RecordBirth(const CodeLocation& posted_from);
};

// The monotonic clock in whole milliseconds, wrapped into 32 bits; the maximum time stays the
// largest value.
int32_t NowInMs();

// a - b, in the wrapping arithmetic of 32-bit millisecond readings.
inline int32_t MsDifference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace base

#endif  // BASE_TASKS_TASK_BIRTH_INFO_H_
