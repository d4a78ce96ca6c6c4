// Anonymous read-write mappings at an alignment boundary, for super pages and collected-heap
// pages. Untouched pages of a mapping use no memory. A mapping that the system refuses ends the
// process as exhaustion. Any thread.

#ifndef RUNTIME_BASE_HEAP_INTERNAL_ALIGNED_MAPPING_H_
#define RUNTIME_BASE_HEAP_INTERNAL_ALIGNED_MAPPING_H_

#include <stdint.h>

namespace runtime_base::internal {

// Maps `size` bytes (a multiple of 4 KiB) starting at a multiple of `alignment` (a power of two).
uintptr_t MapAlignedOrExit(uint64_t size, uint64_t alignment);

}  // namespace runtime_base::internal

#endif  // RUNTIME_BASE_HEAP_INTERNAL_ALIGNED_MAPPING_H_
