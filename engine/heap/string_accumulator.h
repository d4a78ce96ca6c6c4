// StringAccumulator: the builder of RefStrings. It starts with 8-bit characters, widens to
// 16-bit characters only when a character above 255 arrives, and adopts a whole string without
// copying when that string is the first thing appended.
//
//   engine::StringAccumulator text;
//   text.AppendSpan(RefStringSpan::FromRefString(name));  // adopted: no copy yet
//   text.AppendByte(':');                                 // copies name, then appends
//   text.AppendUnit16(0x20AC);                            // widens to 16 bits
//   engine::RefString result;
//   text.ToString(&result);
//
// Exactly one of three states holds: empty (length 0, no buffer); adopted (no buffer, the string
// is a whole record whose length and width the accumulator reports); buffered (a ByteVector while
// every character is below 256, else a UInt16Vector, holding all the characters). Buffers keep
// their first 16 units inline and then double, from the buffer partition. A length past 2^32 - 1
// and a buffer past the partition's largest request are fatal traps. An accumulator belongs to one
// thread.

#ifndef ENGINE_HEAP_STRING_ACCUMULATOR_H_
#define ENGINE_HEAP_STRING_ACCUMULATOR_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

using ByteVector = InlineVector<uint8_t, 16>;
using UInt16Vector = InlineVector<char16_t, 16>;

class StringAccumulator {
 public:
  StringAccumulator() = default;
  StringAccumulator(const StringAccumulator&) = delete;
  StringAccumulator& operator=(const StringAccumulator&) = delete;
  ~StringAccumulator() { Clear(); }

  uint32_t length() const { return length_; }
  bool is_8bit() const { return is_8bit_; }
  bool HasBuffer() const { return buffer_ != nullptr; }
  // The adopted string, null unless the accumulator is in the adopted state.
  const RefString& adopted_string() const { return string_; }

  // Appends a span's characters, adopting a whole record when nothing was appended yet.
  void AppendSpan(const RefStringSpan& span);

  void AppendUnit16(char16_t unit) {
    if (is_8bit_ && unit <= 0xFF) {
      AppendByte(static_cast<uint8_t>(unit));
      return;
    }
    if (is_8bit_ || buffer_ == nullptr) EnsureBuffer16(1);
    UInt16Vector* units = buffer16();
    units->Append(unit);
    ++length_;
  }

  void AppendByte(uint8_t character) {
    if (!is_8bit_) {
      AppendUnit16(character);
      return;
    }
    if (buffer_ == nullptr) EnsureBuffer8(1);
    buffer8()->Append(character);
    ++length_;
  }

  void AppendCharacters8(const uint8_t* characters, uint32_t count);
  void AppendCharacters16(const char16_t* characters, uint32_t count);
  void AppendCString(const char* text);

  // Makes the 8-bit buffer (copying an adopted string in) with room for `room` more.
  void EnsureBuffer8(uint32_t room);
  // Makes the buffer 16-bit (widening what is there) with room for `room` more.
  void EnsureBuffer16(uint32_t room);

  // The accumulated text: the adopted string itself, a new record of the buffer's characters, or
  // an empty 8-bit string. The accumulator keeps its state.
  void ToString(RefString* out) const;

  // Releases the string and frees the buffer; the accumulator is empty and 8-bit again.
  void Clear();

 private:
  ByteVector* buffer8() const { return static_cast<ByteVector*>(buffer_); }
  UInt16Vector* buffer16() const { return static_cast<UInt16Vector*>(buffer_); }
  uint32_t CheckedLength(uint32_t count) const;

  RefString string_;
  void* buffer_ = nullptr;
  uint32_t length_ = 0;
  bool is_8bit_ = true;
};

}  // namespace engine

#endif  // ENGINE_HEAP_STRING_ACCUMULATOR_H_
