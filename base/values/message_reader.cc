/*
 * Decodes a message payload from front to back. The typed reads all end up in NextRawBytes, which
 * checks the bounds and steps over each item's padding, so items must be read in the order they
 * were written. A failed read moves the offset to the end, so later reads that need a byte fail
 * too. Raw, block and unit reads hand out pointers into the payload, valid only as long as the
 * buffer's block.
 */
#include "base/values/message_reader.h"

#include <string.h>

#include <limits>

namespace base {

// Pointer and size are taken once, so a write that moves the buffer's block leaves this reader
// dangling.
MessageReader::MessageReader(const MessageBuffer& buffer)
    : payload_(buffer.payload()), end_offset_(buffer.payload_size()) {}

bool MessageReader::Fail() {
  read_offset_ = end_offset_;
  return false;
}

bool MessageReader::NextRawBytes(int32_t n, const char** out) {
  if (n < 0 || static_cast<uint64_t>(n) > remaining()) return Fail();
  *out = payload_ + read_offset_;
  // Computed in 64 bits so that rounding up cannot overflow: 5 gives 8.
  const uint64_t padded = (static_cast<uint64_t>(n) + 3) & ~uint64_t{3};
  // The last item may lack its padding: with 5 bytes left, a 5-byte item stops at the end instead
  // of 3 bytes past it.
  read_offset_ = padded > remaining() ? end_offset_ : read_offset_ + padded;
  return true;
}

bool MessageReader::NextBool(bool* out) {
  const char* bytes;
  // One byte is enough; the step still goes over the whole slot (or to the end).
  if (!NextRawBytes(1, &bytes)) return false;
  *out = bytes[0] != 0;
  return true;
}

bool MessageReader::NextInt16(int16_t* out) {
  const char* bytes;
  if (!NextRawBytes(2, &bytes)) return false;
  memcpy(out, bytes, sizeof(*out));
  return true;
}

bool MessageReader::NextInt32(int32_t* out) {
  const char* bytes;
  if (!NextRawBytes(4, &bytes)) return false;
  memcpy(out, bytes, sizeof(*out));
  return true;
}

bool MessageReader::NextInt64(int64_t* out) {
  const char* bytes;
  if (!NextRawBytes(8, &bytes)) return false;
  memcpy(out, bytes, sizeof(*out));
  return true;
}

bool MessageReader::NextFloat64(double* out) {
  const char* bytes;
  if (!NextRawBytes(8, &bytes)) return false;
  memcpy(out, bytes, sizeof(*out));
  return true;
}

bool MessageReader::NextNarrowedInt64(int32_t* out) {
  int64_t wide;
  if (!NextInt64(&wide)) return false;
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return Fail();
  }
  *out = static_cast<int32_t>(wide);
  return true;
}

bool MessageReader::NextString8(std::string* out) {
  int32_t length;
  if (!NextInt32(&length)) return false;
  if (length < 0 || static_cast<uint64_t>(length) > remaining()) return Fail();
  const char* bytes;
  if (!NextRawBytes(length, &bytes)) return false;
  out->assign(bytes, static_cast<size_t>(length));
  return true;
}

bool MessageReader::NextUnits16(int32_t count, const char16_t** out) {
  // Checked before doubling, because 2 * count would overflow 32 bits from a count of 1 << 30.
  if (count < 0 || count > std::numeric_limits<int32_t>::max() / 2) return Fail();
  const char* bytes;
  if (!NextRawBytes(2 * count, &bytes)) return false;
  *out = reinterpret_cast<const char16_t*>(bytes);
  return true;
}

bool MessageReader::NextString16(std::u16string* out) {
  int32_t count;
  if (!NextInt32(&count)) return false;
  const char16_t* units;
  if (!NextUnits16(count, &units)) return false;
  // Copied bytewise: a view over received bytes need not be aligned.
  out->resize(static_cast<size_t>(count));
  if (count > 0) memcpy(out->data(), units, 2 * static_cast<size_t>(count));
  return true;
}

bool MessageReader::NextBlock(const char** data, int32_t* length) {
  *data = nullptr;
  *length = 0;
  if (!NextInt32(length)) return false;
  // A rejected length, such as -1, stays in *length while *data remains null.
  if (*length < 0 || static_cast<uint64_t>(*length) > remaining()) return Fail();
  return NextRawBytes(*length, data);
}

}  // namespace base
