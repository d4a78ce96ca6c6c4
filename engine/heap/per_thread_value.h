// ThreadSpecificValue<T>: one cell of T per thread, found without a system call on the engine's
// main thread.
//
//   constinit engine::ThreadSpecificValue<Counters> g_counters;
//   Counters* mine = g_counters.Get();   // made value-initialised on a thread's first call
//
// On the main thread (the one that set the engine heap up, found by its stack range) Get is one
// subtraction and one comparison against two process-wide values, then a cached pointer. Other
// threads read their cell through a base::ThreadSlot, whose destructor runs DestroyCell at the
// thread's end: the cell's value is destroyed (Get still finds the cell meanwhile) and its memory
// (from the partitioned allocator) freed. The main thread's cell is never freed. Any thread may
// call Get; each sees only its own cell. Objects of this class must live for the process (static
// storage).

#ifndef ENGINE_HEAP_PER_THREAD_VALUE_H_
#define ENGINE_HEAP_PER_THREAD_VALUE_H_

#include <stdint.h>

#include <mutex>
#include <new>

#include "base/threads/thread_slot.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

template <typename T>
class ThreadSpecificValue {
 public:
  constexpr ThreadSpecificValue() = default;
  ThreadSpecificValue(const ThreadSpecificValue&) = delete;
  ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

  // Optimization: inlined into every caller (each collected allocation makes one call); the
  // first call of a thread, which makes the cell, stays out of line.
  [[gnu::always_inline]] T* Get() {
    bool on_main_stack = OnMainThreadStack();
    T* candidate;
    if (on_main_stack) {
      candidate = main_thread_cell_;
    } else {
      auto* record = static_cast<DestroyRecord*>(slot_.Get());
      candidate = record != nullptr ? record->cell : nullptr;
    }
    if (candidate != nullptr) return candidate;
    return MakeCell(on_main_stack);
  }

  // Runs the calling thread's thread-exit clean-up now (for tests of the main thread's case).
  void RunThreadExitCleanUpForTesting() {
    if (auto* record = static_cast<DestroyRecord*>(slot_.Get()); record != nullptr) {
      record->destroy(record);
    }
  }

  // The slot's index among the thread slots (-1 before the first Get).
  int32_t slot_number() const { return slot_.index(); }

 private:
  struct DestroyRecord {
    T* cell;
    ThreadSpecificValue* owner;
    void (*destroy)(DestroyRecord* record);
  };

  static bool OnMainThreadStack() {
    char probe = 0;
    uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    uintptr_t start = runtime_base::g_main_thread_stack_start.load(std::memory_order_relaxed);
    uintptr_t size = runtime_base::g_main_thread_stack_size.load(std::memory_order_relaxed);
    return start - here < size;
  }

  [[gnu::noinline]] T* MakeCell(bool on_main_stack) {
    std::call_once(slot_allocated_, [this] { slot_.Allocate(&RunDestroyRecord); });
    // The main thread may have made its cell before the heap was set up; it keeps that one.
    if (auto* record = static_cast<DestroyRecord*>(slot_.Get()); record != nullptr) {
      if (on_main_stack) {
        main_thread_cell_ = record->cell;
        main_thread_record_ = record;
      }
      return record->cell;
    }
    void* memory = runtime_base::PartitionedAllocator::Allocate(sizeof(T), nullptr);
    T* cell = new (memory) T();
    auto* record = new DestroyRecord{cell, this, &DestroyCell};
    if (on_main_stack || runtime_base::IsMainThread()) {
      main_thread_cell_ = cell;
      main_thread_record_ = record;
    }
    slot_.Set(record);
    return cell;
  }

  static void RunDestroyRecord(void* value) {
    auto* record = static_cast<DestroyRecord*>(value);
    record->destroy(record);
  }

 public:
  // Thread-exit clean-up of one thread's cell; nothing on the main thread.
  static void DestroyCell(DestroyRecord* record) {
    // The main thread keeps its cell (cached in main_thread_cell_) for the process.
    if (runtime_base::IsMainThread()) return;
    // The thread-exit mechanism cleared the slot; the cell stays reachable while its value is
    // destroyed (the heap's value runs the thread's final collection, which reads it).
    record->owner->slot_.Set(record);
    record->cell->~T();
    runtime_base::PartitionedAllocator::Free(record->cell);
    record->owner->slot_.Set(nullptr);
    delete record;
  }

 private:
  base::ThreadSlot slot_;
  std::once_flag slot_allocated_;
  T* main_thread_cell_ = nullptr;
  // The main thread's record lives for the process; held here too, so that it stays reachable
  // from this object and not only from the thread's slot.
  DestroyRecord* main_thread_record_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HEAP_PER_THREAD_VALUE_H_
