// Reads the items of a `MessageBuffer` back in the order they were written.
//
//   MessageReader reader(message);
//   int32_t count;
//   std::u16string title;
//   if (!reader.NextInt32(&count) || !reader.NextString16(&title)) return false;  // give up
//
// The reader checks every length against the bytes left, so it is safe over bytes from another
// process. The first failed read moves the reader to the end, so every later read fails as well:
// callers check each result and stop at the first false. A 64-bit slot read as a 32-bit value
// fails when its value is out of range. The reader does not own the bytes: the buffer must
// outlive it, and pointers it gives point into the buffer. One thread at a time.

#ifndef BASE_VALUES_MESSAGE_READER_H_
#define BASE_VALUES_MESSAGE_READER_H_

#include <stdint.h>

#include <string>

#include "base/values/message_buffer.h"

namespace base {

class MessageReader {
 public:
  explicit MessageReader(const MessageBuffer& buffer);

  // The generic step: n bytes at the read offset, then the offset moves past them and their
  // padding (or to the end). Fails for a negative n or fewer than n bytes left.
  bool NextRawBytes(int32_t n, const char** out);

  // The first byte of a 4-byte slot; non-zero is true.
  bool NextBool(bool* out);
  bool NextInt16(int16_t* out);
  bool NextInt32(int32_t* out);
  // The 8 bytes of a 64-bit integer or a double.
  bool NextInt64(int64_t* out);
  bool NextFloat64(double* out);
  // A signed 64-bit slot holding a 32-bit value; a value outside the signed 32-bit range fails.
  bool NextNarrowedInt64(int32_t* out);
  bool NextString8(std::string* out);
  // count 16-bit units in place (aligned as the buffer's bytes are). Fails when 2 x count is
  // negative or does not fit in 31 bits.
  bool NextUnits16(int32_t count, const char16_t** out);
  bool NextString16(std::u16string* out);
  // Both outputs are first set to 0; the length is stored even when the rest fails. On success
  // *data points into the payload.
  bool NextBlock(const char** data, int32_t* length);

  uint64_t read_offset() const { return read_offset_; }
  uint64_t end_offset() const { return end_offset_; }
  uint64_t remaining() const { return end_offset_ - read_offset_; }

 private:
  // Moves to the end and gives false.
  bool Fail();

  const char* payload_;
  uint64_t read_offset_ = 0;
  uint64_t end_offset_;
};

}  // namespace base

#endif  // BASE_VALUES_MESSAGE_READER_H_
