// GcHeapVector<T>: a vector whose elements live in a backing store on the collected heap; the
// vector is a member of a collected object and its backing is traced and swept by the collector.
//
//   engine::GcHeapVector<Node*> children;   // a member of a collected object
//   children.Append(child);
//   children.ShrinkCapacity(0);             // frees the backing when the thread allows it
//
// Capacity is exactly what was requested (no slot rounding); growth follows the engine's rule
// max(n, 4, capacity + capacity / 4 + 1). A backing holds at most 2^27 bytes of elements
// (16,777,216 8-byte elements); more is a fatal trap. Slots beyond the size always hold zeros, so
// the backing's finalize operation may visit every slot: element types must be ones for which
// all-zero bytes are the empty value and a bytewise move is a move (pointers, integers,
// RefString, records of those). The vector first asks the heap to grow or shrink its backing in
// place; moving a backing while the thread forbids it traps, and shrinking or clearing then keep
// the backing. The destructor leaves the backing to the collector, whose sweep finalizes it once
// nothing traces it any more. The owner traces the vector with TraceVectorMember
// (engine/heap/gc_tracing.h); a backing reached otherwise is traced by size (TraceBackingBySize).
// A GcHeapVector is only changed on the thread that owns its heap.

#ifndef ENGINE_HEAP_GC_HEAP_VECTOR_H_
#define ENGINE_HEAP_GC_HEAP_VECTOR_H_

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "base/check/check.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/heap/gc_object_header.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

inline constexpr uint64_t kGcVectorBackingByteLimit = uint64_t{1} << 27;

// The type of a vector backing of T elements: its own type index, and a finalize operation that
// destroys every slot the block holds.
template <typename T>
struct GcVectorBacking {
  static void Finalize(void* payload) {
    GcObjectHeader* header = GcObjectHeader::FromPayload(payload);
    uint64_t slots = (runtime_base::GcAllocatedSize(header) - sizeof(GcObjectHeader)) / sizeof(T);
    T* elements = static_cast<T*>(payload);
    for (uint64_t i = 0; i < slots; ++i) elements[i].~T();  // zeroed slots release nothing
  }
};

// The trace callback of a backing store: traces every slot that the block's size covers (slots
// beyond a vector's size are zero, and null slots trace nothing).
template <typename T>
void TraceBackingBySize(GcTracer* tracer, void* backing) {
  uint64_t size = runtime_base::GcAllocatedSize(GcObjectHeader::FromPayload(backing));
  uint64_t count = (size - sizeof(GcObjectHeader)) / sizeof(T);
  const T* slots = static_cast<const T*>(backing);
  for (uint64_t i = 0; i < count; ++i) {
    if constexpr (std::is_pointer_v<T>) {
      if (slots[i] == nullptr) continue;
    }
    TraceGcElement(tracer, slots[i]);
  }
}

template <typename T>
struct GcTypeTraits<GcVectorBacking<T>> {
  static constexpr GcTypeInfo kInfo{
      kGcNeedsTracing<T> ? &TraceBackingBySize<T> : nullptr,
      std::is_trivially_destructible_v<T> ? nullptr : &GcVectorBacking<T>::Finalize,
      "GcVectorBacking"};
};

template <typename T>
class GcHeapVector {
 public:
  static constexpr uint64_t kMaxElements = kGcVectorBackingByteLimit / sizeof(T);

  GcHeapVector() = default;
  GcHeapVector(const GcHeapVector&) = delete;
  GcHeapVector& operator=(const GcHeapVector&) = delete;
  ~GcHeapVector() = default;

  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return backing_; }
  const T* data() const { return backing_; }
  // The field that holds the backing, for the collector's backing-slot registrations.
  T* const* backing_slot() const { return &backing_; }
  T* begin() { return backing_; }
  T* end() { return backing_ + size_; }
  const T* begin() const { return backing_; }
  const T* end() const { return backing_ + size_; }

  T& At(uint32_t i) {
    KILN_CHECK(i < size_, "vector index out of range");
    return backing_[i];
  }
  T& operator[](uint32_t i) { return At(i); }

  void Append(const T& value) {
    if (size_ < capacity_) [[likely]] {
      new (&backing_[size_]) T(value);
      ++size_;
      return;
    }
    AppendSlow(value);
  }

  void AppendSlow(const T& value) {
    const T* source = ExpandCapacityKeepingPointer(size_ + 1, &value);
    new (&backing_[size_]) T(*source);
    ++size_;
  }

  void RemoveLast() {
    KILN_CHECK(size_ != 0, "removing from an empty vector");
    ZeroSlots(size_ - 1, size_);
    --size_;
  }

  // Inserts `value` before element `index` (at most the size), moving the later ones up.
  void Insert(uint32_t index, const T& value) {
    KILN_CHECK(index <= size_, "vector index out of range");
    Append(value);
    for (uint32_t i = size_ - 1; i > index; --i) backing_[i] = backing_[i - 1];
    backing_[index] = value;
  }

  // Removes element `index`, moving the later ones down.
  void RemoveAt(uint32_t index) {
    KILN_CHECK(index < size_, "vector index out of range");
    for (uint32_t i = index; i + 1 < size_; ++i) backing_[i] = backing_[i + 1];
    RemoveLast();
  }

  // Exchanges the backings (both vectors belong to the same thread's heap).
  void Swap(GcHeapVector& other) {
    std::swap(backing_, other.backing_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
  }

  // A backing for n elements from the vector arena chosen for the element type.
  void AllocateBacking(uint64_t n) {
    KILN_CHECK(n <= kMaxElements, "collected vector size overflows");
    backing_ = static_cast<T*>(GcAllocateVectorBacking<GcVectorBacking<T>>(n * sizeof(T)));
    capacity_ = static_cast<uint32_t>(n);
  }

  void ReserveCapacity(uint64_t n) {
    if (capacity_ >= n) return;
    if (backing_ == nullptr) {
      AllocateBacking(n);
      return;
    }
    KILN_CHECK(n <= kMaxElements, "collected vector size overflows");
    if (runtime_base::GcExpandBackingInPlace(backing_, n * sizeof(T))) {
      capacity_ = static_cast<uint32_t>(n);
      return;
    }
    GcThreadData* data = CurrentGcThreadData();
    KILN_CHECK(!data->ForbidsBackingMoves(), "a collected backing may not move now");
    T* old = backing_;
    uint32_t old_capacity = capacity_;
    AllocateBacking(n);
    MoveSlots(old, old_capacity);
  }

  void ExpandCapacity(uint64_t n) {
    uint64_t grown = uint64_t{capacity_} + capacity_ / 4 + 1;
    ReserveCapacity(std::max({n, uint64_t{4}, grown}));
  }

  const T* ExpandCapacityKeepingPointer(uint64_t n, const T* pointer) {
    if (pointer >= backing_ && pointer < backing_ + size_) {
      size_t index = static_cast<size_t>(pointer - backing_);
      ExpandCapacity(n);
      return backing_ + index;
    }
    ExpandCapacity(n);
    return pointer;
  }

  // Asks the heap to shrink the backing in place to n elements.
  bool ResizeInPlace(uint64_t n) {
    KILN_CHECK(n <= kMaxElements && capacity_ <= kMaxElements, "collected vector size overflows");
    if (!runtime_base::GcShrinkBackingInPlace(backing_, n * sizeof(T))) return false;
    capacity_ = static_cast<uint32_t>(n);
    return true;
  }

  void ShrinkCapacity(uint32_t n) {
    if (n >= capacity_) return;
    if (n < size_) {
      ZeroSlots(n, size_);
      size_ = n;
    }
    if (!CurrentGcThreadData()->AllowsBackingFreeing()) return;
    if (n > 0) {
      if (ResizeInPlace(n)) return;
      T* old = backing_;
      uint32_t old_capacity = capacity_;
      AllocateBacking(n);
      MoveSlots(old, old_capacity);
      return;
    }
    T* old = backing_;
    backing_ = nullptr;
    capacity_ = 0;
    runtime_base::GcFreeBackingPromptly(old);
  }

  // Drops every element (their slots zeroed); frees the backing unless the thread forbids it,
  // in which case the zeroed backing stays with its capacity.
  void Clear() {
    if (capacity_ == 0) return;
    ZeroSlots(0, size_);
    size_ = 0;
    if (!CurrentGcThreadData()->AllowsBackingFreeing()) return;
    T* old = backing_;
    backing_ = nullptr;
    capacity_ = 0;
    runtime_base::GcFreeBackingPromptly(old);
  }

 private:
  // Destroys the elements in [from, to) and zeroes their slots.
  void ZeroSlots(uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) backing_[i].~T();
    if (to > from) memset(static_cast<void*>(backing_ + from), 0, (to - from) * sizeof(T));
  }

  // Moves the live elements bytewise from `old` into the current backing, zeroes the old one's
  // used bytes and frees it when the thread allows.
  void MoveSlots(T* old, uint32_t old_capacity) {
    (void)old_capacity;
    if (size_ != 0) {
      memcpy(static_cast<void*>(backing_), static_cast<const void*>(old), size_ * sizeof(T));
      memset(static_cast<void*>(old), 0, size_ * sizeof(T));
    }
    if (CurrentGcThreadData()->AllowsBackingFreeing()) runtime_base::GcFreeBackingPromptly(old);
  }

  T* backing_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t size_ = 0;
};

// Forbids moving, freeing and shrinking backings on the calling thread while it lives.
class GcBackingChangesForbiddenScope {
 public:
  GcBackingChangesForbiddenScope() : data_(CurrentGcThreadData()) {
    previous_ = data_->backing_changes_forbidden;
    data_->backing_changes_forbidden = 1;
  }
  ~GcBackingChangesForbiddenScope() { data_->backing_changes_forbidden = previous_; }
  GcBackingChangesForbiddenScope(const GcBackingChangesForbiddenScope&) = delete;
  GcBackingChangesForbiddenScope& operator=(const GcBackingChangesForbiddenScope&) = delete;

 private:
  GcThreadData* data_;
  uint8_t previous_;
};

}  // namespace engine

#endif  // ENGINE_HEAP_GC_HEAP_VECTOR_H_
