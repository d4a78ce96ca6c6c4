/*
 * Joins pieces of 8-bit and 16-bit text into one string, copying late and widening only when a
 * character needs it. The text so far lies either in an adopted record (`string_`, no buffer) or
 * in a vector behind `buffer_`, whose type follows `is_8bit_`. The append methods go through
 * EnsureBuffer8 or EnsureBuffer16 to move adopted text into a vector, and once 16-bit the text
 * stays so until Clear. `length_` must keep its old value until those calls return, because they
 * copy that many characters.
 */
#include "engine/heap/string_accumulator.h"

#include <string.h>

#include <new>

#include "base/check/check.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

template <typename Vector>
Vector* NewBuffer() {
  return new (runtime_base::PartitionedAllocator::Allocate(sizeof(Vector))) Vector();
}

// `Vector` must be the type the buffer was built with; Clear picks it by `is_8bit_`. The memory
// goes back to the allocator NewBuffer took it from.
template <typename Vector>
void DeleteBuffer(Vector* buffer) {
  buffer->~Vector();
  runtime_base::PartitionedAllocator::Free(buffer);
}

// The OR of the units has a bit above the low eight exactly when some unit has one: 0x41 | 0x20AC
// is 0x20ED, so the answer is false.
bool AllBelow256(const char16_t* units, uint32_t count) {
  char16_t any = 0;
  for (uint32_t i = 0; i < count; ++i) any |= units[i];
  return any < 256;
}

}  // namespace

uint32_t StringAccumulator::CheckedLength(uint32_t count) const {
  // An overflowing unsigned sum wraps to less than `length_`: 0xFFFFFFF0 + 0x20 gives 0x10, and
  // the check stops there.
  uint32_t total = length_ + count;
  KILN_CHECK(total >= length_, "string length overflows");
  return total;
}

void StringAccumulator::AppendSpan(const RefStringSpan& span) {
  if (span.length == 0) return;
  // Adoption needs an untouched accumulator and a span of the whole record, because ToString later
  // hands out `string_` as it is.
  if (length_ == 0 && buffer_ == nullptr && span.CoversWholeRecord()) {
    // Adopt the record: one more reference, nothing copied.
    string_ = RefString(const_cast<RefStringRecord*>(span.record));
    length_ = span.length;
    is_8bit_ = span.record->Is8Bit();
    return;
  }
  if (span.Is8Bit()) {
    AppendCharacters8(span.Characters8(), span.length);
  } else {
    AppendCharacters16(span.Characters16(), span.length);
  }
}

void StringAccumulator::AppendCharacters8(const uint8_t* characters, uint32_t count) {
  if (count == 0) return;
  uint32_t total = CheckedLength(count);
  if (is_8bit_) {
    if (buffer_ == nullptr) EnsureBuffer8(count);
    buffer8()->AppendRange(characters, count);
  } else {
    // 16-bit text without a buffer means an adopted 16-bit record, which is copied into a vector
    // before anything is added.
    if (buffer_ == nullptr) EnsureBuffer16(count);
    char16_t* units = buffer16()->AppendUninitialized(count);
    for (uint32_t i = 0; i < count; ++i) units[i] = characters[i];
  }
  length_ = total;
}

void StringAccumulator::AppendCharacters16(const char16_t* characters, uint32_t count) {
  if (count == 0) return;
  uint32_t total = CheckedLength(count);
  // 16-bit input that fits in 8 bits is narrowed only while the text so far is 8-bit.
  if (is_8bit_ && AllBelow256(characters, count)) {
    if (buffer_ == nullptr) EnsureBuffer8(count);
    uint8_t* bytes = buffer8()->AppendUninitialized(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(characters[i]);
  } else {
    // Widens an 8-bit buffer or copies an adopted string first.
    if (is_8bit_ || buffer_ == nullptr) EnsureBuffer16(count);
    buffer16()->AppendRange(characters, count);
  }
  length_ = total;
}

void StringAccumulator::AppendCString(const char* text) {
  size_t count = strlen(text);
  KILN_CHECK(count <= UINT32_MAX, "string length overflows");
  AppendCharacters8(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(count));
}

void StringAccumulator::EnsureBuffer8(uint32_t room) {
  KILN_DCHECK(is_8bit_, "an 8-bit buffer for 8-bit text only");
  if (buffer_ == nullptr) {
    ByteVector* bytes = NewBuffer<ByteVector>();
    buffer_ = bytes;
    bytes->ReserveCapacity(uint64_t{length_} + room);
    // `is_8bit_` holds here, so an adopted record is 8-bit too and its bytes can be copied
    // directly.
    if (!string_.IsNull() && length_ != 0) {
      bytes->Resize(length_);
      memcpy(bytes->data(), string_.record()->Characters8(), length_);
    }
    string_ = RefString();
    return;
  }
  ByteVector* bytes = buffer8();
  uint64_t needed = uint64_t{bytes->size()} + room;
  if (needed > bytes->capacity()) bytes->ExpandCapacity(needed);
}

void StringAccumulator::EnsureBuffer16(uint32_t room) {
  if (!is_8bit_ && buffer_ != nullptr) {
    UInt16Vector* units = buffer16();
    uint64_t needed = uint64_t{units->size()} + room;
    if (needed > units->capacity()) units->ExpandCapacity(needed);
    return;
  }
  // The new vector is filled before `string_`, `buffer_` and `is_8bit_` change, since the old text
  // is still read through them.
  UInt16Vector* units = NewBuffer<UInt16Vector>();
  units->ReserveCapacity(uint64_t{length_} + room);
  units->Resize(length_);
  if (buffer_ != nullptr) {
    // Widen the 8-bit buffer.
    ByteVector* bytes = buffer8();
    for (uint32_t i = 0; i < length_; ++i) units->data()[i] = bytes->data()[i];
    DeleteBuffer(bytes);
  } else if (!string_.IsNull() && length_ != 0) {
    // Copy the adopted string, widening an 8-bit one.
    const RefStringRecord* record = string_.record();
    if (record->Is8Bit()) {
      for (uint32_t i = 0; i < length_; ++i) units->data()[i] = record->Characters8()[i];
    } else {
      memcpy(units->data(), record->Characters16(), length_ * sizeof(char16_t));
    }
  }
  string_ = RefString();
  buffer_ = units;
  is_8bit_ = false;
}

void StringAccumulator::ToString(RefString* out) const {
  // Without a buffer the adopted record itself is shared; with nothing appended the result is an
  // empty record, not the null string.
  if (buffer_ == nullptr) {
    if (!string_.IsNull()) {
      *out = string_;
      return;
    }
    *out = RefString::Adopt(runtime_base::MakeStringRecord8(nullptr, 0));
    return;
  }
  if (is_8bit_) {
    *out = RefString::Adopt(runtime_base::MakeStringRecord8(buffer8()->data(), length_));
  } else {
    *out = RefString::Adopt(runtime_base::MakeStringRecord16(buffer16()->data(), length_));
  }
}

void StringAccumulator::Clear() {
  string_ = RefString();
  if (buffer_ != nullptr) {
    // The flag tells which vector type to destroy, so it is reset only afterwards.
    if (is_8bit_) {
      DeleteBuffer(buffer8());
    } else {
      DeleteBuffer(buffer16());
    }
    buffer_ = nullptr;
  }
  length_ = 0;
  is_8bit_ = true;
}

}  // namespace engine
