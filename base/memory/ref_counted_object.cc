/*
 * Releases one reference; the atomic decrement's old value picks the single thread that runs
 * OnLastRelease.
 */
#include "base/memory/ref_counted_object.h"

namespace base {

int64_t ReleaseRefCountedObjectDirect(const RefCountedObject* object) {
  if (object == nullptr) return 0;
  int64_t previous = object->count_.fetch_sub(1, std::memory_order_acq_rel);
  if (previous == 1) object->OnLastRelease();
  return previous;
}

}  // namespace base
