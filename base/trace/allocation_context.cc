/*
 * Compares and hashes allocation contexts so that they can serve as hash-table keys; equal
 * contexts give equal hashes because the hash draws only on data that equality compares.
 */
#include "base/trace/allocation_context.h"

#include "base/text/hash_bytes.h"

namespace base {

bool operator==(const AllocationContext& a, const AllocationContext& b) {
  if (a.frame_count != b.frame_count || a.type_name != b.type_name) return false;
  for (uint64_t i = 0; i < a.frame_count; ++i) {
    if (a.frames[i].type != b.frames[i].type || a.frames[i].value != b.frames[i].value) {
      return false;
    }
  }
  return true;
}

uint64_t HashAllocationContext(const AllocationContext& context) {
  uint64_t values[kMaxAllocationFrames];
  uint64_t count =
      context.frame_count < kMaxAllocationFrames ? context.frame_count : kMaxAllocationFrames;
  // Frame types are left out of the hash, so contexts that differ only in a type collide and are
  // separated by operator==.
  for (uint64_t i = 0; i < count; ++i) values[i] = context.frames[i].value;
  uint64_t h = SuperFastHash(reinterpret_cast<const char*>(values),
                             static_cast<int32_t>(count * sizeof(uint64_t)));
  return reinterpret_cast<uintptr_t>(context.type_name) * uint64_t{0x9E3779B1} + 3 * h;
}

}  // namespace base
