// LazyThreadSlot: a process-wide ThreadSlot allocated by whichever thread first asks for it
// (through a LazySingletonWord) and never freed.
//
//   constinit base::internal::LazyThreadSlot g_current_handle;
//   g_current_handle.Get()->Set(handle);

#ifndef BASE_TASKS_INTERNAL_LAZY_THREAD_SLOT_H_
#define BASE_TASKS_INTERNAL_LAZY_THREAD_SLOT_H_

#include "base/memory/lazy_instance.h"
#include "base/threads/thread_slot.h"

namespace base::internal {

class LazyThreadSlot {
 public:
  constexpr LazyThreadSlot() = default;

  ThreadSlot* Get() { return &instance_.Get()->slot; }

 private:
  struct AllocatedSlot {
    AllocatedSlot() { slot.Allocate(); }
    ThreadSlot slot;
  };

  LazyInstance<AllocatedSlot> instance_;
};

}  // namespace base::internal

#endif  // BASE_TASKS_INTERNAL_LAZY_THREAD_SLOT_H_
