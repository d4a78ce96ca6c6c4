// VectorAllocationSize: the byte size of the buffer that holds n elements of a given size: the
// request raised to the buffer partition's slot size, or to whole 4 KiB pages when it is mapped
// directly.
//
//   uint64_t bytes = engine::VectorAllocationSize<8>(100);   // 800 -> the 800-byte bucket's slot
//   uint32_t capacity = bytes / 8;                           // the room the slot gives anyway
//
// The largest count is floor(2,147,479,551 / element size); a larger count is a fatal trap. Pure
// computation over constant tables; any thread.

#ifndef ENGINE_HEAP_VECTOR_ALLOCATION_SIZE_H_
#define ENGINE_HEAP_VECTOR_ALLOCATION_SIZE_H_

#include <stddef.h>
#include <stdint.h>

#include "base/check/check.h"
#include "runtime_base/heap/partition_root.h"

namespace engine {

inline constexpr uint64_t kVectorBufferByteLimit = 2147479551;

template <size_t kElementSize>
inline constexpr uint64_t kVectorMaxElements = kVectorBufferByteLimit / kElementSize;

template <size_t kElementSize>
uint64_t VectorAllocationSize(uint64_t count) {
  KILN_CHECK(count <= kVectorMaxElements<kElementSize>, "vector buffer size overflows");
  uint64_t bytes = count * kElementSize;
  const runtime_base::PartitionRoot* root = runtime_base::VectorBufferPartition();
  const runtime_base::PartitionBucket* bucket =
      root->bucket_lookup[runtime_base::PartitionBucketEntry(root, bytes)];
  if (bucket->system_pages_per_span != 0) return bucket->slot_size;
  return (bytes + 4095) & ~uint64_t{4095};
}

}  // namespace engine

#endif  // ENGINE_HEAP_VECTOR_ALLOCATION_SIZE_H_
