// The granularity at which file views start.

#ifndef BASE_FILES_INTERNAL_ALLOCATION_GRANULARITY_H_
#define BASE_FILES_INTERNAL_ALLOCATION_GRANULARITY_H_

#include <stdint.h>

namespace base::internal {

// The system's allocation granularity: view offsets are rounded down to a multiple of it.
int64_t AllocationGranularity();

}  // namespace base::internal

#endif  // BASE_FILES_INTERNAL_ALLOCATION_GRANULARITY_H_
