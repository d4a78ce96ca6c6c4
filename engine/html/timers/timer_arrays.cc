#include "engine/html/timers/timer_arrays.h"

#include "base/callback/bind.h"
#include "base/memory/memory_pressure_registry.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {
namespace {

struct KeptTimerArrays {
  struct Kept {
    void* array;
    // Its size in bytes, rounded up to system pages as the partition maps it (0: the place is
    // free).
    uint64_t bytes;
  };
  Kept kept[kKeptTimerArrays] = {};
  uint64_t bytes = 0;
  // The thread is ending: an array freed from now on is freed at once.
  bool ended = false;

  void Release() {
    for (Kept& entry : kept) {
      if (entry.bytes != 0) runtime_base::PartitionedAllocator::FreeBuffer(entry.array);
      entry = Kept{};
    }
    bytes = 0;
  }
  ~KeptTimerArrays() {
    Release();
    ended = true;
  }
};

thread_local KeptTimerArrays g_kept_timer_arrays;

bool IsMappedSize(uint64_t bytes) { return bytes > runtime_base::kMaxBucketedSize; }

uint64_t RoundUpToSystemPages(uint64_t bytes) {
  return (bytes + runtime_base::kSystemPageSize - 1) & ~uint64_t{runtime_base::kSystemPageSize - 1};
}

// Memory-pressure notices come on the main thread, which then gives its kept arrays back (no
// other thread's may be touched there), as its collected heap gives back its spare pages.
void ListenToMemoryPressureOnce() {
  static const bool listening = [] {
    base::MemoryPressureRegistry::AddListener(
        base::BindRepeating([](int32_t) { ReleaseKeptTimerArrays(); }));
    return true;
  }();
  (void)listening;
}

}  // namespace

void* AllocateTimerArray(uint64_t bytes) {
  if (IsMappedSize(bytes)) {
    KeptTimerArrays& arrays = g_kept_timer_arrays;
    const uint64_t mapped = RoundUpToSystemPages(bytes);
    for (KeptTimerArrays::Kept& entry : arrays.kept) {
      if (entry.bytes != mapped) continue;
      void* array = entry.array;
      arrays.bytes -= mapped;
      entry = KeptTimerArrays::Kept{};
      return array;
    }
  }
  return runtime_base::PartitionedAllocator::AllocateBuffer(bytes);
}

void FreeTimerArray(void* array) {
  if (array == nullptr) return;
  const uint64_t bytes = runtime_base::PartitionSlotSize(array);
  KeptTimerArrays& arrays = g_kept_timer_arrays;
  if (IsMappedSize(bytes) && !arrays.ended && arrays.bytes + bytes <= kKeptTimerArrayBytes) {
    if (runtime_base::IsMainThread()) ListenToMemoryPressureOnce();
    for (KeptTimerArrays::Kept& entry : arrays.kept) {
      if (entry.bytes != 0) continue;
      entry = KeptTimerArrays::Kept{array, bytes};
      arrays.bytes += bytes;
      return;
    }
  }
  runtime_base::PartitionedAllocator::FreeBuffer(array);
}

void ReleaseKeptTimerArrays() { g_kept_timer_arrays.Release(); }

uint64_t KeptTimerArrayBytes() { return g_kept_timer_arrays.bytes; }

}  // namespace engine
