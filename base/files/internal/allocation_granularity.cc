/*
 * Hands on the granularity kept in the operating system's description record.
 */
#include "base/files/internal/allocation_granularity.h"

#include "base/os/os_description.h"

namespace base::internal {

int64_t AllocationGranularity() { return GetOsDescription().allocation_granularity; }

}  // namespace base::internal
