/*
 * Implements the storage shared by both buffers, which differ only in where new units go and how
 * held ones move after growth. An append grows the storage if needed, asks the subclass for a
 * destination, copies, and only then raises the size. Storage begins as the inline array and moves
 * to a heap block once more room is needed.
 */
#include "engine/editing/iterators/text_buffers.h"

#include <algorithm>
#include <cstring>

#include "base/check/check.h"

namespace engine {

TextBuffer::TextBuffer() : storage_(inline_) { std::fill(inline_, inline_ + kInlineCapacity, 0); }

TextBuffer::~TextBuffer() = default;

std::u16string_view TextBuffer::Text() const {
  return std::u16string_view(storage_ + DataStart(), size_);
}

void TextBuffer::AppendUnits(const char16_t* units, uint32_t count) {
  if (count == 0) return;
  // Checked by subtraction so that the sum on the next line can't wrap.
  KILN_CHECK(count <= UINT32_MAX - size_, "text buffer size overflows");
  if (size_ + count > capacity_) Grow(size_ + count);
  // Must follow Grow, which may replace the storage, and precede the size change: a backward
  // buffer with capacity 1024 and size 5 puts 6 units at slot 1013.
  char16_t* destination = DestinationFor(count);
  std::memcpy(destination, units, count * sizeof(char16_t));
  size_ += count;
}

void TextBuffer::ReserveCapacity(uint32_t n) {
  if (capacity_ >= n) return;
  // The held characters keep their slots; slots beyond the old capacity are zero.
  std::unique_ptr<char16_t[]> block(new char16_t[n]());
  // Copies the whole old capacity, not size_ units, because a backward buffer's characters sit at
  // its end. The old block is freed by the assignment below, so the copy comes first.
  std::memcpy(block.get(), storage_, capacity_ * sizeof(char16_t));
  heap_ = std::move(block);
  storage_ = heap_.get();
  capacity_ = n;
}

void TextBuffer::Grow(uint32_t n) {
  KILN_CHECK(capacity_ != 0, "a text buffer always has storage");
  const uint32_t old_capacity = capacity_;
  // Doubling saturates instead of wrapping. From 1024, a need of 1034 gives 2048, while a need of
  // 6024 gives 6024.
  const uint32_t doubled = capacity_ > UINT32_MAX / 2 ? UINT32_MAX : capacity_ * 2;
  ReserveCapacity(std::max({n, 4u, doubled}));
  if (capacity_ != old_capacity) ShiftAfterGrowth(old_capacity);
}

char16_t* TextBuffer::GrowKeepingPointer(uint32_t n, char16_t* pointer) {
  const char16_t* old_storage = storage_;
  const uint32_t old_capacity = capacity_;
  // The slot index is taken before Grow, while the old storage still exists. In a backward buffer
  // the same slot may hold a different character afterwards.
  const bool inside = pointer >= old_storage && pointer < old_storage + old_capacity;
  const uint32_t index = inside ? static_cast<uint32_t>(pointer - old_storage) : 0;
  Grow(n);
  return inside ? storage_ + index : pointer;
}

char16_t* ForwardTextBuffer::DestinationFor(uint32_t count) { return storage() + size_; }

void ForwardTextBuffer::ShiftAfterGrowth(uint32_t old_capacity) {}

char16_t* BackwardTextBuffer::DestinationFor(uint32_t count) {
  return storage() + (Capacity() - size_ - count);
}

void BackwardTextBuffer::ShiftAfterGrowth(uint32_t old_capacity) {
  // With 1000 units and growth from 1024 to 2048, the text moves from slot 24 to slot 1048, and
  // slots 24 to 1023 are zeroed.
  char16_t* from = storage() + (old_capacity - size_);
  char16_t* to = storage() + (Capacity() - size_);
  std::memmove(to, from, size_ * sizeof(char16_t));
  // The slots the characters left hold nothing now.
  std::fill(from, std::min(to, from + size_), 0);
}

}  // namespace engine
