// Typed array views over counted array buffers: the nine element kinds of script typed arrays
// without 64-bit integers, created after their byte range is checked against the buffer.
//
//   engine::ArrayBufferRecord* buffer = engine::MakeArrayBuffer(16);   // count 1
//   if (engine::CheckViewRange<4>(engine::AddArrayBufferReference(buffer), 8, 2)) {
//     auto* view = engine::CreateTypedArrayView<engine::Float32ArrayView>(&buffer, 8, 2);
//     ...                                  // `buffer` is null now: the view holds the reference
//     delete view;
//   }
//
// A buffer is a plain count and its contents (bytes with a 32-bit length; none means length 0).
// CheckViewRange takes over the reference it is given and releases it. CreateTypedArrayView moves
// the caller's reference into the view and traps on a range that does not fit (callers check
// first); it returns null only when the view's record cannot be allocated. Views, buffers and
// their counts belong to one thread. Records come from the partitioned allocator; contents may
// instead stand for memory owned elsewhere, which their own release routine lets go of.

#ifndef ENGINE_HEAP_TYPED_ARRAY_VIEW_H_
#define ENGINE_HEAP_TYPED_ARRAY_VIEW_H_

#include <stddef.h>
#include <stdint.h>

#include <new>

#include "base/check/check.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

struct ArrayBufferContents {
  uint8_t* data;
  uint32_t byte_length;
  // Null for bytes of the partitioned allocator, which the buffer frees with the record; else the
  // routine that destroys this record and lets go of bytes owned elsewhere (a script buffer's).
  void (*release_external)(ArrayBufferContents* contents);
};

struct ArrayBufferRecord {
  int32_t count;
  ArrayBufferContents* contents;
};

// A buffer of `byte_length` zeroed bytes with count 1; a length of 0 makes a buffer without
// contents.
ArrayBufferRecord* MakeArrayBuffer(uint32_t byte_length);
inline ArrayBufferRecord* AddArrayBufferReference(ArrayBufferRecord* buffer) {
  if (buffer != nullptr) ++buffer->count;
  return buffer;
}
// Drops one reference; the last one destroys the contents and frees the record.
void ReleaseArrayBuffer(ArrayBufferRecord* buffer);

inline uint32_t ArrayBufferByteLength(const ArrayBufferRecord* buffer) {
  return buffer->contents == nullptr ? 0 : buffer->contents->byte_length;
}

// True when `length` elements of `kElementSize` bytes from `byte_offset` fit the buffer. Takes
// over `buffer` (null gives false) and releases it.
template <uint32_t kElementSize>
bool CheckViewRange(ArrayBufferRecord* buffer, uint32_t byte_offset, uint32_t length) {
  if (buffer == nullptr) return false;
  bool fits = true;
  uint32_t byte_length = ArrayBufferByteLength(buffer);
  if (kElementSize > 1 && byte_offset % kElementSize != 0) {
    fits = false;
  } else if (byte_offset > byte_length) {
    fits = false;
  } else if (length > (byte_length - byte_offset) / kElementSize) {
    fits = false;
  }
  ReleaseArrayBuffer(buffer);
  return fits;
}

enum class TypedArrayKind {
  kInt8,
  kUint8,
  kUint8Clamped,
  kInt16,
  kUint16,
  kInt32,
  kUint32,
  kFloat32,
  kFloat64,
};

// The common part of buffer views: the buffer reference and the byte offset.
class ArrayBufferView {
 public:
  ArrayBufferView(ArrayBufferRecord* buffer, uint32_t byte_offset)
      : buffer_(buffer), byte_offset_(byte_offset) {}
  ArrayBufferView(const ArrayBufferView&) = delete;
  ArrayBufferView& operator=(const ArrayBufferView&) = delete;
  virtual ~ArrayBufferView() { ReleaseArrayBuffer(buffer_); }

  ArrayBufferRecord* buffer() const { return buffer_; }
  uint32_t byte_offset() const { return byte_offset_; }

  static void* operator new(size_t size) {
    return runtime_base::PartitionedAllocator::Allocate(size, "TypedArrayView");
  }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return runtime_base::PartitionedAllocator::Allocate(size, "TypedArrayView");
  }
  static void operator delete(void* memory) { runtime_base::PartitionedAllocator::Free(memory); }

 private:
  ArrayBufferRecord* buffer_;
  uint32_t byte_offset_;
};

class TypedArrayView : public ArrayBufferView {
 public:
  using ArrayBufferView::ArrayBufferView;
  virtual TypedArrayKind kind() const = 0;
  virtual uint32_t element_size() const = 0;
  uint32_t length() const { return length_; }
  uint8_t* base_address() const {
    return buffer()->contents == nullptr ? nullptr : buffer()->contents->data + byte_offset();
  }

 protected:
  uint32_t length_ = 0;
};

template <TypedArrayKind kKind, typename Element>
class TypedArrayViewOf final : public TypedArrayView {
 public:
  using ElementType = Element;
  static constexpr TypedArrayKind kViewKind = kKind;
  static constexpr uint32_t kElementSize = sizeof(Element);
  TypedArrayViewOf(ArrayBufferRecord* buffer, uint32_t byte_offset, uint32_t length)
      : TypedArrayView(buffer, byte_offset) {
    length_ = length;
  }
  TypedArrayKind kind() const override { return kKind; }
  uint32_t element_size() const override { return kElementSize; }
  Element* data() const { return reinterpret_cast<Element*>(base_address()); }
};

using Int8ArrayView = TypedArrayViewOf<TypedArrayKind::kInt8, int8_t>;
using Uint8ArrayView = TypedArrayViewOf<TypedArrayKind::kUint8, uint8_t>;
using Uint8ClampedArrayView = TypedArrayViewOf<TypedArrayKind::kUint8Clamped, uint8_t>;
using Int16ArrayView = TypedArrayViewOf<TypedArrayKind::kInt16, int16_t>;
using Uint16ArrayView = TypedArrayViewOf<TypedArrayKind::kUint16, uint16_t>;
using Int32ArrayView = TypedArrayViewOf<TypedArrayKind::kInt32, int32_t>;
using Uint32ArrayView = TypedArrayViewOf<TypedArrayKind::kUint32, uint32_t>;
using Float32ArrayView = TypedArrayViewOf<TypedArrayKind::kFloat32, float>;
using Float64ArrayView = TypedArrayViewOf<TypedArrayKind::kFloat64, double>;

// Creates a view of kind View over `*buffer` (moved into the view: `*buffer` becomes null).
// A range that does not fit is a fatal trap; null only when the view's record cannot be made.
template <typename View>
View* CreateTypedArrayView(ArrayBufferRecord** buffer, uint32_t byte_offset, uint32_t length) {
  ArrayBufferRecord* reference = *buffer;
  *buffer = nullptr;
  if constexpr (View::kViewKind == TypedArrayKind::kUint8) {
    // This kind tests its range inline.
    KILN_CHECK(reference != nullptr, "typed array view without a buffer");
    uint32_t byte_length = ArrayBufferByteLength(reference);
    KILN_CHECK(byte_offset <= byte_length && length <= byte_length - byte_offset,
               "typed array view out of its buffer's range");
  } else {
    KILN_CHECK(
        CheckViewRange<View::kElementSize>(AddArrayBufferReference(reference), byte_offset, length),
        "typed array view out of its buffer's range");
  }
  View* view = new (std::nothrow) View(reference, byte_offset, length);
  if (view == nullptr) ReleaseArrayBuffer(reference);
  return view;
}

}  // namespace engine

#endif  // ENGINE_HEAP_TYPED_ARRAY_VIEW_H_
