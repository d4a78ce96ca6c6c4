// ListContainer: a list of objects of one base type and its subclasses, each built in a slot of a
// fixed maximum size. Slots live in blocks that are never moved, so an element's address stays
// valid until it is removed; each new block holds twice as many slots as the one before.
// Iteration runs in insertion order and yields base pointers.
//
//   app::ListContainer<CompositorQuad> quads(kLargestQuadSize, /*initial_capacity=*/128);
//   SolidColorQuad* quad = quads.AllocateAndConstruct<SolidColorQuad>();
//   quads.AllocateAndCopyFrom(some_border_quad);
//   for (CompositorQuad* q : quads) ...;
//
// The container owns its elements and destroys them through Base's destructor (which must be
// virtual when subclasses are stored), first to last. An element larger than the slot size or
// more strictly aligned than std::max_align_t is a broken invariant and ends the process.
// One thread at a time.

#ifndef APP_GRAPHICS_LIST_CONTAINER_H_
#define APP_GRAPHICS_LIST_CONTAINER_H_

#include <stddef.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/check/check.h"

namespace app {

template <typename Base>
class ListContainer {
 public:
  // Slots of `max_element_size` bytes; the first block has room for `initial_capacity` elements
  // (at least one).
  ListContainer(size_t max_element_size, size_t initial_capacity)
      : slot_size_(RoundUp(std::max(max_element_size, sizeof(Base)))),
        initial_capacity_(std::max<size_t>(initial_capacity, 1)) {}
  ~ListContainer() { clear(); }
  ListContainer(const ListContainer&) = delete;
  ListContainer& operator=(const ListContainer&) = delete;
  ListContainer(ListContainer&& other) noexcept { *this = std::move(other); }
  ListContainer& operator=(ListContainer&& other) noexcept {
    if (this == &other) return *this;
    clear();
    blocks_ = std::move(other.blocks_);
    slot_size_ = other.slot_size_;
    initial_capacity_ = other.initial_capacity_;
    size_ = std::exchange(other.size_, 0);
    other.blocks_.clear();
    return *this;
  }

  // Builds a T from `args` in a new slot at the end.
  template <typename T, typename... Args>
  T* AllocateAndConstruct(Args&&... args) {
    static_assert(std::is_base_of_v<Base, T>, "elements derive from the container's type");
    static_assert(alignof(T) <= alignof(std::max_align_t), "elements are at most max-aligned");
    KILN_CHECK(sizeof(T) <= slot_size_, "an element is larger than the container's slots");
    Block& block = blocks_[FreeBlock()];
    T* element = new (block.storage.get() + block.used * slot_size_) T(std::forward<Args>(args)...);
    ++block.used;
    ++size_;
    return element;
  }
  // A copy of `source` (of its static type T) in a new slot at the end.
  template <typename T>
  T* AllocateAndCopyFrom(const T& source) {
    return AllocateAndConstruct<T>(source);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t slot_size() const { return slot_size_; }

  // The element at `index` (checked), the first and the last (the list must not be empty).
  Base* ElementAt(size_t index) const {
    KILN_CHECK(index < size_, "list index out of range");
    for (const Block& block : blocks_) {
      if (index < block.used) return block.At(index, slot_size_);
      index -= block.used;
    }
    return nullptr;
  }
  Base* front() const { return ElementAt(0); }
  Base* back() const {
    KILN_CHECK(size_ > 0, "back of an empty list");
    const Block& block = blocks_[LastUsedBlock()];
    return block.At(block.used - 1, slot_size_);
  }

  // Destroys the last element; its slot is reused by the next allocation.
  void RemoveLast() {
    KILN_CHECK(size_ > 0, "removing from an empty list");
    Block& block = blocks_[LastUsedBlock()];
    block.At(block.used - 1, slot_size_)->~Base();
    --block.used;
    --size_;
  }
  // Destroys every element, first to last, and frees the blocks.
  void clear() {
    for (Block& block : blocks_) {
      for (size_t i = 0; i < block.used; ++i) block.At(i, slot_size_)->~Base();
      block.used = 0;
    }
    blocks_.clear();
    size_ = 0;
  }

 private:
  struct Block {
    std::unique_ptr<std::byte[]> storage;
    size_t capacity = 0;
    size_t used = 0;
    Base* At(size_t slot, size_t slot_size) const {
      return std::launder(reinterpret_cast<Base*>(storage.get() + slot * slot_size));
    }
  };

 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Base*;
    using difference_type = std::ptrdiff_t;
    using pointer = Base**;
    using reference = Base*;

    Iterator() = default;
    Base* operator*() const { return (*blocks_)[block_].At(slot_, slot_size_); }
    Iterator& operator++() {
      ++slot_;
      Settle();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.block_ == b.block_ && a.slot_ == b.slot_;
    }

   private:
    friend class ListContainer;
    Iterator(const std::vector<Block>* blocks, size_t slot_size, size_t block)
        : blocks_(blocks), slot_size_(slot_size), block_(block) {
      Settle();
    }
    // Moves past blocks with no element left at the current slot.
    void Settle() {
      while (block_ < blocks_->size() && slot_ >= (*blocks_)[block_].used) {
        ++block_;
        slot_ = 0;
      }
    }
    const std::vector<Block>* blocks_ = nullptr;
    size_t slot_size_ = 0;
    size_t block_ = 0;
    size_t slot_ = 0;
  };

  Iterator begin() const { return Iterator(&blocks_, slot_size_, 0); }
  Iterator end() const { return Iterator(&blocks_, slot_size_, blocks_.size()); }

 private:
  static size_t RoundUp(size_t size) {
    constexpr size_t kAlign = alignof(std::max_align_t);
    return (size + kAlign - 1) / kAlign * kAlign;
  }

  size_t LastUsedBlock() const {
    size_t index = blocks_.size() - 1;
    while (blocks_[index].used == 0) --index;
    return index;
  }

  // The block of the first free slot: the last element's block when it has room, else the next
  // one (emptied by removals) or a new one, twice the size of the one before.
  size_t FreeBlock() {
    size_t index = 0;
    if (size_ > 0) {
      index = LastUsedBlock();
      if (blocks_[index].used == blocks_[index].capacity) ++index;
    }
    if (index == blocks_.size()) {
      const size_t capacity = blocks_.empty() ? initial_capacity_ : blocks_.back().capacity * 2;
      KILN_CHECK(capacity <= SIZE_MAX / slot_size_, "list container too large");
      blocks_.push_back(
          {std::unique_ptr<std::byte[]>(new std::byte[capacity * slot_size_]), capacity, 0});
    }
    return index;
  }

  std::vector<Block> blocks_;
  size_t slot_size_ = 0;
  size_t initial_capacity_ = 1;
  size_t size_ = 0;
};

}  // namespace app

#endif  // APP_GRAPHICS_LIST_CONTAINER_H_
