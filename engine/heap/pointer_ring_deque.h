// PointerRingDeque: a growable circular queue of collected objects (oldest first), on a collected
// backing of pointer slots. One slot always stays empty, so `start == end` means empty: a buffer
// of 16 slots holds 15 elements, and the next append grows it to max(16, capacity * 5/4 + 1)
// slots (in place when the heap can), keeping the order of a wrapped queue. Slots outside the
// used range hold null. More than 2^24 slots is a fatal trap.
//
//   engine::PointerRingDeque<FontSource> pending;   // a member of a collected owner
//   pending.Append(source);
//   FontSource* next = pending.First();  pending.RemoveFirst();
//   FontSource* newest = pending.Last();  pending.RemoveLast();
//   void Owner::Trace(GcTracer* tracer) const { pending.Trace(tracer); }
//
// Belongs to the thread of its heap.

#ifndef ENGINE_HEAP_POINTER_RING_DEQUE_H_
#define ENGINE_HEAP_POINTER_RING_DEQUE_H_

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "base/check/check.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

namespace internal {

// The slots' collected type: the owner traces the used slots itself, so it has no trace.
struct PointerRingDequeBacking {
  using GcLeafTag = void;
};

}  // namespace internal

template <typename T>
class PointerRingDeque {
 public:
  static constexpr uint32_t kMinimumCapacity = 16;
  static constexpr uint32_t kMaximumCapacity = 1u << 24;

  PointerRingDeque() = default;
  PointerRingDeque(const PointerRingDeque&) = delete;
  PointerRingDeque& operator=(const PointerRingDeque&) = delete;

  bool IsEmpty() const { return start_ == end_; }
  bool IsFull() const { return capacity_ == 0 || Next(end_) == start_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t size() const { return end_ >= start_ ? end_ - start_ : capacity_ - start_ + end_; }
  // The element `i` places from the oldest (below size()).
  T* at(uint32_t i) const {
    KILN_CHECK(i < size(), "ring buffer index out of range");
    uint32_t slot = start_ + i;
    if (slot >= capacity_) slot -= capacity_;
    return slots_[slot];
  }
  T* First() const {
    KILN_CHECK(!IsEmpty(), "first element of an empty ring buffer");
    return slots_[start_];
  }

  void Append(T* element) {
    if (IsFull()) ExpandCapacity();
    slots_[end_] = element;
    end_ = Next(end_);
  }
  void RemoveFirst() {
    KILN_CHECK(!IsEmpty(), "removal from an empty ring buffer");
    slots_[start_] = nullptr;
    start_ = Next(start_);
  }
  // The newest element, and its removal (its slot becomes null).
  T* Last() const {
    KILN_CHECK(!IsEmpty(), "last element of an empty ring buffer");
    return slots_[end_ == 0 ? capacity_ - 1 : end_ - 1];
  }
  void RemoveLast() {
    KILN_CHECK(!IsEmpty(), "removal from an empty ring buffer");
    end_ = end_ == 0 ? capacity_ - 1 : end_ - 1;
    slots_[end_] = nullptr;
  }
  // Empties the buffer and gives its backing back.
  void Clear() {
    if (slots_ == nullptr) return;
    ZeroUsed();
    start_ = end_ = 0;
    Free(slots_);
    slots_ = nullptr;
    capacity_ = 0;
  }

  // The owner's trace: the used slots oldest last-wrapped first, then the backing.
  void Trace(GcTracer* tracer) const {
    if (slots_ == nullptr) return;
    if (start_ > end_) {
      for (uint32_t i = 0; i < end_; ++i) TraceGcElement(tracer, slots_[i]);
      for (uint32_t i = start_; i < capacity_; ++i) TraceGcElement(tracer, slots_[i]);
    } else {
      for (uint32_t i = start_; i < end_; ++i) TraceGcElement(tracer, slots_[i]);
    }
    tracer->TraceLeafMember(slots_);
    if (tracer->mode == runtime_base::kGcRegisterBackingSlots) {
      tracer->heap()->RegisterBackingSlot(const_cast<T***>(&slots_));
    }
  }

 private:
  uint32_t Next(uint32_t index) const { return index + 1 == capacity_ ? 0 : index + 1; }
  void ZeroUsed() {
    if (start_ > end_) {
      memset(static_cast<void*>(slots_), 0, end_ * sizeof(T*));
      memset(static_cast<void*>(slots_ + start_), 0, (capacity_ - start_) * sizeof(T*));
    } else {
      memset(static_cast<void*>(slots_ + start_), 0, (end_ - start_) * sizeof(T*));
    }
  }
  static void Free(T** slots) {
    runtime_base::GcThreadData* data = CurrentGcThreadData();
    if (data == nullptr || data->AllowsBackingFreeing()) runtime_base::GcFreeBackingPromptly(slots);
  }

  // Grows the backing to max(16, capacity + capacity / 4 + 1) slots, keeping the order.
  void ExpandCapacity() {
    uint32_t old_capacity = capacity_;
    uint32_t new_capacity = std::max(kMinimumCapacity, old_capacity + old_capacity / 4 + 1);
    KILN_CHECK(new_capacity <= kMaximumCapacity, "ring buffer grows past 2^24 slots");
    uint64_t bytes = uint64_t{new_capacity} * sizeof(T*);
    bool wrapped = start_ > end_;
    if (TryExpandInPlace(new_capacity)) {
      if (wrapped) {
        // The older part moves to the end of the larger backing.
        uint32_t moved = old_capacity - start_;
        uint32_t new_start = new_capacity - moved;
        memmove(static_cast<void*>(slots_ + new_start), slots_ + start_, moved * sizeof(T*));
        memset(static_cast<void*>(slots_ + start_), 0, (new_start - start_) * sizeof(T*));
        start_ = new_start;
      }
      return;
    }
    runtime_base::GcThreadData* data = CurrentGcThreadData();
    KILN_CHECK(data == nullptr || !data->ForbidsBackingMoves(),
               "a ring buffer grows during a garbage collection");
    void* payload = GcAllocateVectorBacking<internal::PointerRingDequeBacking>(bytes);
    CallGcAllocationHook(payload, bytes, nullptr);
    T** fresh = static_cast<T**>(payload);
    uint32_t new_start = start_;
    if (slots_ != nullptr) {
      if (wrapped) {
        uint32_t moved = old_capacity - start_;
        new_start = new_capacity - moved;
        memcpy(static_cast<void*>(fresh), slots_, end_ * sizeof(T*));
        memcpy(static_cast<void*>(fresh + new_start), slots_ + start_, moved * sizeof(T*));
      } else {
        memcpy(static_cast<void*>(fresh + start_), slots_ + start_, (end_ - start_) * sizeof(T*));
      }
      ZeroUsed();
      Free(slots_);
    }
    slots_ = fresh;
    start_ = new_start;
    capacity_ = new_capacity;
  }

  // Enlarges the backing where it lies when the heap can; true (and the new capacity) when it did.
  bool TryExpandInPlace(uint32_t new_capacity) {
    if (slots_ == nullptr ||
        !runtime_base::GcExpandBackingInPlace(slots_, uint64_t{new_capacity} * sizeof(T*))) {
      return false;
    }
    capacity_ = new_capacity;
    return true;
  }

  T** slots_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HEAP_POINTER_RING_DEQUE_H_
