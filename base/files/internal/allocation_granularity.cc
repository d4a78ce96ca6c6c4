#include "base/files/internal/allocation_granularity.h"

#include <unistd.h>

namespace base::internal {

int64_t AllocationGranularity() {
  static const int64_t granularity = sysconf(_SC_PAGESIZE);
  return granularity;
}

}  // namespace base::internal
