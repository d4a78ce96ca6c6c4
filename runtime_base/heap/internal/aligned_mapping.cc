#include "runtime_base/heap/internal/aligned_mapping.h"

#include <sys/mman.h>

#include "base/process/memory_exhaustion.h"

namespace runtime_base::internal {

uintptr_t MapAlignedOrExit(uint64_t size, uint64_t alignment) {
  // Map one alignment more than needed, then give back the unaligned head and the tail.
  uint64_t request = size + alignment;
  void* raw = mmap(nullptr, request, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) base::AbortOnMemoryExhaustion(size);
  uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (begin + alignment - 1) & ~(alignment - 1);
  if (aligned != begin) munmap(raw, aligned - begin);
  uintptr_t tail = aligned + size;
  uintptr_t end = begin + request;
  if (end != tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  return aligned;
}

}  // namespace runtime_base::internal
