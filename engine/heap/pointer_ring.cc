#include "engine/heap/pointer_ring.h"

#include <algorithm>

#include "base/check/check.h"

namespace engine {
namespace {

// More slots than this is a broken invariant.
constexpr uint32_t kMaxRingSlots = 0x1000000;

}  // namespace

void PointerRing::PushBack(void* value) {
  if (capacity_ == 0 || (tail_ + 1) % capacity_ == head_) Grow();
  slots_[tail_] = value;
  tail_ = (tail_ + 1) % capacity_;
}

void PointerRing::Grow() {
  uint32_t grown = std::max<uint32_t>(16, capacity_ + capacity_ / 4 + 1);
  KILN_CHECK(grown <= kMaxRingSlots, "a pointer ring grew past its largest size");
  auto slots = std::make_unique<void*[]>(grown);
  // The elements are copied in ring order, so the ring no longer wraps.
  uint32_t count = size();
  for (uint32_t i = 0; i < count; ++i) slots[i] = at(i);
  slots_ = std::move(slots);
  capacity_ = grown;
  head_ = 0;
  tail_ = count;
}

void* PointerRing::PopFront() {
  KILN_CHECK(!empty(), "took the front of an empty pointer ring");
  void* value = slots_[head_];
  slots_[head_] = nullptr;
  head_ = (head_ + 1) % capacity_;
  return value;
}

bool PointerRing::Find(void* value, uint32_t* index) const {
  for (uint32_t i = head_; i != tail_; i = (i + 1) % capacity_) {
    if (slots_[i] != value) continue;
    *index = i;
    return true;
  }
  return false;
}

void PointerRing::EraseAt(uint32_t index) {
  if (index < head_) {
    // The slot lies in the wrapped part: what follows it moves one place down.
    for (uint32_t i = index; i + 1 < tail_; ++i) slots_[i] = slots_[i + 1];
    tail_ = tail_ == 0 ? capacity_ - 1 : tail_ - 1;
    slots_[tail_] = nullptr;
    return;
  }
  // Otherwise what lies between the head and the slot moves one place up.
  for (uint32_t i = index; i > head_; --i) slots_[i] = slots_[i - 1];
  slots_[head_] = nullptr;
  head_ = (head_ + 1) % capacity_;
}

}  // namespace engine
