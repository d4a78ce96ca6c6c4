// The record of one trial in a shared segment, as parent and child processes read it.
//
//   RecordAllocator::Reference ref =
//       base::WriteTrialRecord(&allocator, "Layout", "Wide", params, /*activated=*/false);
//   std::string name, group;
//   base::ReadTrialRecordNames(allocator, ref, &name, &group);
//
// Payload of a record of type kTrialRecordType (little-endian):
//   offset 0   uint32  activated: 1 once the trial is activated, else 0
//   offset 4   uint32  body size: 4 + the body's payload size
//   offset 8   uint32  the body's payload size
//   offset 12  ...     trial name, group name, then (key, value) parameter pairs, each a signed
//                      32-bit length and the bytes padded with zeros to a multiple of 4
// The record's payload is 8 + body size bytes. Readers accept a record only when its payload
// holds the whole body and the body is well formed (see SegmentMessageCursor); the bytes come
// from another process. Writers hold the trial registry's lock; readers take none.

#ifndef BASE_TRIALS_TRIAL_RECORD_H_
#define BASE_TRIALS_TRIAL_RECORD_H_

#include <stdint.h>

#include <string>

#include "base/metrics/record_allocator.h"
#include "base/text/string_span.h"
#include "base/trials/trial_params_registry.h"

namespace base {

inline constexpr uint32_t kTrialRecordType = 0xABA17E15;

// Allocates, fills and enqueues the record; 0 when the segment cannot hold it.
RecordAllocator::Reference WriteTrialRecord(RecordAllocator* allocator, StringSpan trial_name,
                                            StringSpan group_name, const TrialParamMap& params,
                                            bool activated);

// Stores 1 in the record's activated word when `ref` is still a valid trial record of a
// writable segment.
void MarkTrialRecordActivated(RecordAllocator* allocator, RecordAllocator::Reference ref);

// The activated word of a valid trial record (false for anything else).
bool IsTrialRecordActivated(const RecordAllocator& allocator, RecordAllocator::Reference ref);

// Reads the trial and group names; false when `ref` is not a well-formed trial record.
bool ReadTrialRecordNames(const RecordAllocator& allocator, RecordAllocator::Reference ref,
                          std::string* trial_name, std::string* group_name);

// Reads the parameters into `out` (later duplicates of a key replace earlier ones). False when
// the record is malformed or a non-empty key has no readable value.
bool ReadTrialRecordParams(const RecordAllocator& allocator, RecordAllocator::Reference ref,
                           TrialParamMap* out);

}  // namespace base

#endif  // BASE_TRIALS_TRIAL_RECORD_H_
