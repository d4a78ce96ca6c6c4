// Growable UTF-16 buffers that the text boundary searches fill while they read a document's text:
// a forward buffer appends what it is given, a backward buffer prepends it, so that text read
// from a position backwards ends up in reading order without moving what is already held.
//
//   engine::BackwardTextBuffer buffer;
//   buffer.AppendUnits(u"world", 5);
//   buffer.AppendUnits(u"hello ", 6);
//   buffer.Text();                        // u"hello world"
//
// Both start with 1024 units of inline room; growth to n units makes the capacity the largest of
// n, 4 and twice the old capacity. Slots that hold no character are zero. Any thread, one owner.
#ifndef ENGINE_EDITING_ITERATORS_TEXT_BUFFERS_H_
#define ENGINE_EDITING_ITERATORS_TEXT_BUFFERS_H_

#include <stdint.h>

#include <memory>
#include <string_view>

namespace engine {

class TextBuffer {
 public:
  static constexpr uint32_t kInlineCapacity = 1024;

  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  virtual ~TextBuffer();

  // Characters held.
  uint32_t Size() const { return size_; }
  uint32_t Capacity() const { return capacity_; }
  bool IsInline() const { return heap_ == nullptr; }
  // The held characters in reading order.
  std::u16string_view Text() const;
  // The storage, all `Capacity()` slots.
  const char16_t* Storage() const { return storage_; }

  // Makes room for `count` more units, asks where they go and copies them there.
  void AppendUnits(const char16_t* units, uint32_t count);
  // Makes the capacity at least `n`, copying the held characters (they keep their slots). A
  // request of at most 1024 units goes back to the inline room.
  void ReserveCapacity(uint32_t n);
  // Reserves max(n, 4, twice the capacity), then lets the buffer move its characters for the new
  // capacity. A capacity of 0 here is a broken invariant (fatal).
  void Grow(uint32_t n);
  // As Grow; a pointer into the old storage comes back at the same slot of the new storage, any
  // other pointer unchanged.
  char16_t* GrowKeepingPointer(uint32_t n, char16_t* pointer);

 protected:
  TextBuffer();

  // Where `count` new units go; the caller then adds `count` to the size.
  virtual char16_t* DestinationFor(uint32_t count) = 0;
  // Moves the held characters after the capacity grew from `old_capacity`.
  virtual void ShiftAfterGrowth(uint32_t old_capacity) = 0;

  char16_t* storage() { return storage_; }
  uint32_t size_ = 0;

 private:
  friend class ForwardTextBuffer;
  friend class BackwardTextBuffer;

  // The first slot of the held characters.
  virtual uint32_t DataStart() const = 0;

  char16_t* storage_;
  uint32_t capacity_ = kInlineCapacity;
  std::unique_ptr<char16_t[]> heap_;
  char16_t inline_[kInlineCapacity];
};

// Keeps its characters at the front of the storage and appends.
class ForwardTextBuffer final : public TextBuffer {
 public:
  ForwardTextBuffer() = default;

 private:
  char16_t* DestinationFor(uint32_t count) override;
  void ShiftAfterGrowth(uint32_t old_capacity) override;
  uint32_t DataStart() const override { return 0; }
};

// Keeps its characters at the back of the storage and prepends.
class BackwardTextBuffer final : public TextBuffer {
 public:
  BackwardTextBuffer() = default;

 private:
  char16_t* DestinationFor(uint32_t count) override;
  void ShiftAfterGrowth(uint32_t old_capacity) override;
  uint32_t DataStart() const override { return Capacity() - size_; }
};

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_TEXT_BUFFERS_H_
