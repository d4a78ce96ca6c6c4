// PointerRing: a growable circular buffer of untyped pointers, oldest first, for queues whose
// entries leave from the front and now and then from the middle (script queues, waiting file
// readers). The ring owns only its slots; what the pointers name is the user's to keep alive (a
// collected user traces the occupied slots through at()). One thread.
//
//   engine::PointerRing ring;
//   ring.PushBack(a);
//   ring.PushBack(b);
//   void* first = ring.PopFront();   // a

#ifndef ENGINE_HEAP_POINTER_RING_H_
#define ENGINE_HEAP_POINTER_RING_H_

#include <stdint.h>

#include <memory>

namespace engine {

// A ring of pointers: one slot always stays free, so a ring of n slots holds n - 1. Growing
// keeps the order across the wrap.
class PointerRing {
 public:
  PointerRing() = default;
  PointerRing(const PointerRing&) = delete;
  PointerRing& operator=(const PointerRing&) = delete;

  bool empty() const { return head_ == tail_; }
  uint32_t size() const { return tail_ >= head_ ? tail_ - head_ : capacity_ - head_ + tail_; }
  uint32_t capacity() const { return capacity_; }
  // The element `offset` places after the front; requires offset < size().
  void* at(uint32_t offset) const { return slots_[(head_ + offset) % capacity_]; }
  void* front() const { return slots_[head_]; }

  // Appends at the tail, growing a full ring to max(16, capacity + capacity / 4 + 1) slots.
  void PushBack(void* value);
  // Takes the front element (requires a non-empty ring); its slot is cleared.
  void* PopFront();
  // Removes the element at slot `index` (a slot between head and tail).
  void EraseAt(uint32_t index);
  // The slot of `value`, searched from head to tail; false when absent.
  bool Find(void* value, uint32_t* index) const;

 private:
  void Grow();

  std::unique_ptr<void*[]> slots_;
  uint32_t capacity_ = 0;
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HEAP_POINTER_RING_H_
