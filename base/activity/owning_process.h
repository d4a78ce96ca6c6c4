// The owning-process block at the start of every shared record that belongs to one process.
//
//   base::StampOwningProcess(&record->owner);   // once, when the record is taken
//   if (base::OwningProcessIsValid(record->owner, &pid, &stamp)) ...
//
// Layout (24 bytes, little-endian): data id (uint32, non-zero once complete, written last),
// reserved (uint32), process id (int64), creation time (int64, `WallTime` microseconds since
// 1601). Readers take a block as valid only when its data id is non-zero and unchanged after they
// read the other fields. Any thread may stamp or read.

#ifndef BASE_ACTIVITY_OWNING_PROCESS_H_
#define BASE_ACTIVITY_OWNING_PROCESS_H_

#include <cstdint>

namespace base {

struct OwningProcess {
  uint32_t data_id;
  uint32_t reserved;
  int64_t process_id;
  int64_t create_stamp;
};
static_assert(sizeof(OwningProcess) == 24);

// Writes the recorder's process id (without a recorder, this process's id), the current wall
// time, then a new data id from a process-wide counter that skips 0.
void StampOwningProcess(OwningProcess* block);

// Reads a consistent block: false when its data id is 0 or changed during the read.
bool ReadOwningProcess(const OwningProcess* block, int64_t* process_id, int64_t* create_stamp);

}  // namespace base

#endif  // BASE_ACTIVITY_OWNING_PROCESS_H_
