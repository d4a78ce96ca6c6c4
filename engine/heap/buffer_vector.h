// BufferVector<T> and InlineVector<T, N>: the engine's growable arrays whose elements live in the
// partitioned allocator's buffer partition (InlineVector first in room for N elements inside
// itself).
//
//   engine::BufferVector<engine::RefString> names;
//   names.Append(name);                 // copies add a reference
//   for (const RefString& n : names) ...
//   names.ShrinkCapacity(0);            // frees the buffer
//
// Growth: a vector that must hold n elements grows to max(n, 4, capacity + capacity / 4 + 1)
// (InlineVector: max(n, 4, 2 x capacity)), and the buffer is the allocator slot for that many
// elements, so the capacity fills the whole slot. A count above the element size's limit and an
// index at or beyond the size are fatal traps; allocation never reports failure. Growth moves the
// elements and invalidates pointers into the vector (ExpandCapacityKeepingPointer follows one).
// Elements are moved bytewise when they are trivially copyable and by move construction
// otherwise. A vector belongs to the thread that uses it.

#ifndef ENGINE_HEAP_BUFFER_VECTOR_H_
#define ENGINE_HEAP_BUFFER_VECTOR_H_

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/check/check.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/vector_allocation_size.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace internal {

template <typename T>
void RelocateElements(T* from, T* to, uint32_t count) {
  if constexpr (std::is_trivially_copyable_v<T>) {
    if (count != 0)
      memcpy(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      new (&to[i]) T(std::move(from[i]));
      from[i].~T();
    }
  }
}

template <typename T>
void DestroyElements(T* first, uint32_t count) {
  if constexpr (!std::is_trivially_destructible_v<T>) {
    for (uint32_t i = 0; i < count; ++i) first[i].~T();
  }
}

template <typename T, uint32_t kInlineCount>
struct InlineStorage {
  alignas(T) unsigned char bytes[kInlineCount * sizeof(T)];
  T* data() { return reinterpret_cast<T*>(bytes); }
};
template <typename T>
struct InlineStorage<T, 0> {
  T* data() { return nullptr; }
};

}  // namespace internal

template <typename T, uint32_t kInlineCount>
class VectorWithStorage {
 public:
  VectorWithStorage() { ResetToInline(); }
  VectorWithStorage(const VectorWithStorage& other) : VectorWithStorage() { CopyConstruct(other); }
  VectorWithStorage(VectorWithStorage&& other) noexcept : VectorWithStorage() {
    TakeFrom(std::move(other));
  }
  VectorWithStorage& operator=(const VectorWithStorage& other) {
    Assign(other);
    return *this;
  }
  VectorWithStorage& operator=(VectorWithStorage&& other) noexcept {
    if (this != &other) {
      ClearAndFree();
      TakeFrom(std::move(other));
    }
    return *this;
  }
  ~VectorWithStorage() { ClearAndFree(); }

  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return buffer_; }
  const T* data() const { return buffer_; }
  T* begin() { return buffer_; }
  T* end() { return buffer_ + size_; }
  const T* begin() const { return buffer_; }
  const T* end() const { return buffer_ + size_; }
  bool IsOnInlineStorage() const { return kInlineCount != 0 && buffer_ == InlineData(); }

  // Element i; i at or beyond the size is a fatal trap.
  T& At(uint32_t i) {
    KILN_CHECK(i < size_, "vector index out of range");
    return buffer_[i];
  }
  const T& At(uint32_t i) const {
    KILN_CHECK(i < size_, "vector index out of range");
    return buffer_[i];
  }
  T& operator[](uint32_t i) { return At(i); }
  const T& operator[](uint32_t i) const { return At(i); }
  T& back() { return At(size_ - 1); }

  // The inline half of append: a store into a free slot, else AppendSlow. `value` may be an
  // element of this vector.
  void Append(const T& value) {
    if (size_ < capacity_) [[likely]] {
      new (&buffer_[size_]) T(value);
      ++size_;
      return;
    }
    AppendSlow(value);
  }
  void Append(T&& value) {
    if (size_ < capacity_) [[likely]] {
      new (&buffer_[size_]) T(std::move(value));
      ++size_;
      return;
    }
    AppendSlow(std::move(value));
  }

  // Called when size == capacity: grows to at least size + 1, keeping `value` reachable when it
  // lies in the buffer, then constructs the new last element from it.
  void AppendSlow(const T& value) {
    const T* source = ExpandCapacityKeepingPointer(size_ + 1, &value);
    new (&buffer_[size_]) T(*source);
    ++size_;
  }
  void AppendSlow(T&& value) {
    T* source = const_cast<T*>(ExpandCapacityKeepingPointer(size_ + 1, &value));
    new (&buffer_[size_]) T(std::move(*source));
    ++size_;
  }

  // Adds `count` elements of a plain type without initialising them; returns the first.
  T* AppendUninitialized(uint32_t count) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain elements may start unwritten");
    uint64_t needed = uint64_t{size_} + count;
    if (needed > capacity_) ExpandCapacity(needed);
    T* first = buffer_ + size_;
    size_ += count;
    return first;
  }

  // Appends `count` copies of the elements at `values` (which must not lie in this vector).
  void AppendRange(const T* values, uint32_t count) {
    uint64_t needed = uint64_t{size_} + count;
    if (needed > capacity_) ExpandCapacity(needed);
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (count != 0) memcpy(static_cast<void*>(buffer_ + size_), values, count * sizeof(T));
    } else {
      for (uint32_t i = 0; i < count; ++i) new (&buffer_[size_ + i]) T(values[i]);
    }
    size_ += count;
  }

  void RemoveLast() {
    KILN_CHECK(size_ != 0, "removing from an empty vector");
    buffer_[--size_].~T();
  }

  // Removes element i, moving the later ones down.
  void RemoveAt(uint32_t i) {
    KILN_CHECK(i < size_, "vector index out of range");
    std::move(buffer_ + i + 1, buffer_ + size_, buffer_ + i);
    buffer_[--size_].~T();
  }

  // Ensures capacity >= n.
  void ReserveCapacity(uint64_t n) {
    if (capacity_ >= n) return;
    if (kInlineCount != 0 && n <= kInlineCount) {
      // Only reached from an out-of-line buffer smaller than the inline room, which never exists.
      return;
    }
    uint64_t bytes = VectorAllocationSize<sizeof(T)>(n);
    T* old = buffer_;
    bool was_inline = IsOnInlineStorage();
    buffer_ = static_cast<T*>(runtime_base::PartitionedAllocator::AllocateBuffer(bytes));
    capacity_ = static_cast<uint32_t>(bytes / sizeof(T));
    if (old != nullptr) {
      internal::RelocateElements(old, buffer_, size_);
      if (!was_inline) runtime_base::PartitionedAllocator::FreeBuffer(old);
    }
  }

  // Grows by the growth rule to at least n.
  void ExpandCapacity(uint64_t n) {
    uint64_t grown;
    if constexpr (kInlineCount != 0) {
      uint64_t doubled = uint64_t{capacity_} * 2;
      KILN_CHECK(doubled > capacity_, "inline vector capacity does not grow");
      grown = doubled;
    } else {
      grown = uint64_t{capacity_} + capacity_ / 4 + 1;
    }
    ReserveCapacity(std::max({n, uint64_t{4}, grown}));
  }

  // ExpandCapacity, returning `pointer` or, when it pointed into the vector, the same element in
  // the new buffer.
  const T* ExpandCapacityKeepingPointer(uint64_t n, const T* pointer) {
    if (pointer >= buffer_ && pointer < buffer_ + size_) {
      size_t index = static_cast<size_t>(pointer - buffer_);
      ExpandCapacity(n);
      return buffer_ + index;
    }
    ExpandCapacity(n);
    return pointer;
  }

  // Grows (new elements value-initialised: zero for plain types) or shrinks to n elements.
  void Resize(uint64_t n) {
    if (n > size_) {
      if (n > capacity_) ExpandCapacity(n);
      for (uint32_t i = size_; i < n; ++i) new (&buffer_[i]) T();
    } else {
      internal::DestroyElements(buffer_ + n, size_ - static_cast<uint32_t>(n));
    }
    size_ = static_cast<uint32_t>(n);
  }

  // Reduces the capacity to n, destroying elements beyond n; keeps the buffer when n lands in the
  // same slot size.
  void ShrinkCapacity(uint32_t n) {
    if (n >= capacity_) return;
    if (n < size_) {
      internal::DestroyElements(buffer_ + n, size_ - n);
      size_ = n;
    }
    if (IsOnInlineStorage()) return;
    if (kInlineCount != 0 && n <= kInlineCount) {
      T* old = buffer_;
      ResetToInline();
      internal::RelocateElements(old, buffer_, size_);
      runtime_base::PartitionedAllocator::FreeBuffer(old);
      return;
    }
    if (n > 0) {
      uint64_t bytes = VectorAllocationSize<sizeof(T)>(n);
      if (bytes == VectorAllocationSize<sizeof(T)>(capacity_)) {
        capacity_ = static_cast<uint32_t>(bytes / sizeof(T));
        return;
      }
      T* old = buffer_;
      buffer_ = static_cast<T*>(runtime_base::PartitionedAllocator::AllocateBuffer(bytes));
      capacity_ = static_cast<uint32_t>(bytes / sizeof(T));
      internal::RelocateElements(old, buffer_, size_);
      runtime_base::PartitionedAllocator::FreeBuffer(old);
      return;
    }
    runtime_base::PartitionedAllocator::FreeBuffer(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
  }

  // Destroys every element and frees the buffer (the vector's destruction).
  void ClearAndFree() {
    internal::DestroyElements(buffer_, size_);
    size_ = 0;
    if (buffer_ != nullptr && !IsOnInlineStorage()) {
      runtime_base::PartitionedAllocator::FreeBuffer(buffer_);
    }
    ResetToInline();
  }

  // Destroys every element, keeping the buffer.
  void Clear() {
    internal::DestroyElements(buffer_, size_);
    size_ = 0;
  }

 private:
  T* InlineData() const { return const_cast<VectorWithStorage*>(this)->inline_.data(); }

  void ResetToInline() {
    buffer_ = inline_.data();
    capacity_ = kInlineCount;
  }

  // A copy has at least the room of its source.
  void CopyConstruct(const VectorWithStorage& other) {
    if (other.capacity_ > capacity_) ReserveCapacity(other.capacity_);
    for (uint32_t i = 0; i < other.size_; ++i) new (&buffer_[i]) T(other.buffer_[i]);
    size_ = other.size_;
  }

  void Assign(const VectorWithStorage& other) {
    if (this == &other) return;
    if (other.size_ < size_) {
      internal::DestroyElements(buffer_ + other.size_, size_ - other.size_);
      size_ = other.size_;
    } else if (capacity_ < other.size_) {
      if (buffer_ != nullptr && !IsOnInlineStorage()) {
        internal::DestroyElements(buffer_, size_);
        size_ = 0;
        runtime_base::PartitionedAllocator::FreeBuffer(buffer_);
        buffer_ = nullptr;
        capacity_ = 0;
      }
      ReserveCapacity(other.size_);
    }
    // Element by element over the existing ones (each new one referenced before the old one is
    // released), then construct the rest.
    for (uint32_t i = 0; i < size_; ++i) buffer_[i] = other.buffer_[i];
    for (uint32_t i = size_; i < other.size_; ++i) new (&buffer_[i]) T(other.buffer_[i]);
    size_ = other.size_;
  }

  void TakeFrom(VectorWithStorage&& other) {
    if (other.IsOnInlineStorage()) {
      internal::RelocateElements(other.buffer_, buffer_, other.size_);
      size_ = other.size_;
      other.size_ = 0;
      return;
    }
    buffer_ = other.buffer_;
    capacity_ = other.capacity_;
    size_ = other.size_;
    other.ResetToInline();
    other.size_ = 0;
  }

  T* buffer_;
  uint32_t capacity_;
  uint32_t size_ = 0;
  [[no_unique_address]] internal::InlineStorage<T, kInlineCount> inline_;
};

template <typename T>
using BufferVector = VectorWithStorage<T, 0>;

template <typename T, uint32_t kInlineCount>
using InlineVector = VectorWithStorage<T, kInlineCount>;

using RefStringVector = BufferVector<RefString>;
using Int64Vector = BufferVector<int64_t>;
using PointerVector = BufferVector<void*>;
template <typename T>
using OwnedPointerVector = BufferVector<std::unique_ptr<T>>;

// Returns a buffer to the buffer partition.
inline void FreeVectorBuffer(void* buffer) {
  runtime_base::PartitionedAllocator::FreeBuffer(buffer);
}

}  // namespace engine

#endif  // ENGINE_HEAP_BUFFER_VECTOR_H_
