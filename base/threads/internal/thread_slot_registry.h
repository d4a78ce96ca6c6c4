// The registry of thread-slot indexes and the per-thread cell arrays behind base::ThreadSlot.

#ifndef BASE_THREADS_INTERNAL_THREAD_SLOT_REGISTRY_H_
#define BASE_THREADS_INTERNAL_THREAD_SLOT_REGISTRY_H_

#include <stdint.h>

#include "base/sync/lock_word.h"
#include "base/threads/thread_slot.h"

namespace base::internal {

inline constexpr int kThreadSlotCount = 256;

using ThreadSlotArray = ThreadSlotCell[kThreadSlotCount];

// Which indexes are taken, with their destructors and versions. The process has one (Get); tests
// make their own. Changed only under its lock.
class ThreadSlotRegistry {
 public:
  struct Entry {
    uint32_t in_use;
    ThreadSlot::Destructor destructor;
    uint32_t version;
  };

  constexpr ThreadSlotRegistry() = default;

  static ThreadSlotRegistry& Get();

  // Takes the first free index after the last allocated one, wrapping from 255 to 0. Gives false
  // when all 256 are taken.
  bool AllocateIndex(ThreadSlot::Destructor destructor, int32_t* index, uint32_t* version);

  // Marks the index free, drops its destructor and bumps its version.
  void FreeIndex(int32_t index);

  // A consistent copy of all entries, taken under the lock.
  void CopyEntries(Entry (&entries)[kThreadSlotCount]);

 private:
  LockWord lock_;
  Entry entries_[kThreadSlotCount] = {};
  uint8_t last_allocated_ = 0;
};

// Creates the calling thread's array (a fatal trap when it already has one) and returns it.
ThreadSlotCell* CreateThreadSlotArray();

// The calling thread's array, or null when it has none.
ThreadSlotCell* CurrentThreadSlotArray();

// Tears down the calling thread's array `array` (its heap array, which is freed): runs the slot
// destructors against `registry` by the pass rules, then leaves the thread without an array.
void RunThreadSlotDestructors(ThreadSlotCell* array, ThreadSlotRegistry& registry);

}  // namespace base::internal

#endif  // BASE_THREADS_INTERNAL_THREAD_SLOT_REGISTRY_H_
