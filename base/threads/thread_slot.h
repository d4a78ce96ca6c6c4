// ThreadSlot: a process-wide handle of one per-thread cell, with an optional destructor that runs
// for a thread's value when that thread ends.
//
//   constinit base::ThreadSlot g_current_loop;          // usually static or long-lived
//   g_current_loop.Allocate(&DestroyLoopState);         // once per process
//   g_current_loop.Set(state);                          // this thread's cell
//   auto* mine = static_cast<LoopState*>(g_current_loop.Get());
//
// Each thread that touches a slot gets an array of 256 cells, kept in one operating-system
// thread-local key for the whole process. A slot names one cell index; allocating more than 256
// live slots is a fatal trap. Slots are versioned: freeing a slot bumps the version of its index,
// so a value a thread stored under the old allocation reads as null under a new one.
//
// When a thread ends, the destructors of the slots it holds non-null values in run on that thread
// (in index order, in passes, until a pass runs none or 256 passes are done): each cell is cleared
// before its destructor gets the old value. The main thread's array is torn down at process exit
// once RegisterMainThreadSlotTeardownAtExit has been called (by the program entry).
//
// Allocate and Free may be called from any thread and may race with other threads' Get and Set;
// Get and Set touch only the calling thread's cell.

#ifndef BASE_THREADS_THREAD_SLOT_H_
#define BASE_THREADS_THREAD_SLOT_H_

#include <stdint.h>

#include <atomic>

namespace base {

namespace internal {

// One cell of a thread's array: valid for a slot only while `version` equals the slot's.
struct ThreadSlotCell {
  void* value;
  uint32_t version;
};

// The calling thread's array, or null while it has none. Written only by the slot machinery
// (thread_slot.cc); declared here so that Get is a few inline loads.
extern constinit thread_local ThreadSlotCell* t_thread_slot_array;

}  // namespace internal

class ThreadSlot {
 public:
  using Destructor = void (*)(void* value);

  constexpr ThreadSlot() = default;
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // Binds the slot to a free cell index, searching from just after the last allocated index.
  // `destructor` (may be null) runs for each thread's non-null value when the thread ends. More
  // than 256 live slots is a fatal trap.
  void Allocate(Destructor destructor = nullptr);

  // Returns the index for reuse; values threads still hold under it become unreadable and their
  // destructors no longer run.
  void Free();

  // The calling thread's value, or null when it stored none under this allocation (or the slot
  // is not allocated).
  void* Get() const {
    const int32_t index = index_.load(std::memory_order_relaxed);
    if (index < 0) return nullptr;
    // A thread without an array has stored nothing; reading creates none.
    const internal::ThreadSlotCell* array = internal::t_thread_slot_array;
    if (array == nullptr) return nullptr;
    const internal::ThreadSlotCell& cell = array[index];
    return cell.version == version_.load(std::memory_order_relaxed) ? cell.value : nullptr;
  }

  // Stores the calling thread's value. The slot must be allocated.
  void Set(void* value);

  bool initialized() const { return initialized_.load(std::memory_order_relaxed) != 0; }
  int32_t index() const { return index_.load(std::memory_order_relaxed); }
  uint32_t version() const { return version_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> initialized_{0};
  std::atomic<int32_t> index_{-1};
  std::atomic<uint32_t> version_{0};
};

// Makes the process's exit run the slot destructors of the main thread's array, when the main
// thread has one. Call once, from the main thread, before other threads start; later calls do
// nothing.
void RegisterMainThreadSlotTeardownAtExit();

}  // namespace base

#endif  // BASE_THREADS_THREAD_SLOT_H_
