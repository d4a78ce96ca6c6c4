/*
 * Walks length-prefixed strings inside a message: Open checks the sizes and sets the bounds that
 * NextString relies on, and a failed NextString leaves the position where it was.
 */
#include "base/trials/segment_message.h"

#include <string.h>

namespace base {

bool SegmentMessageCursor::Open(const uint8_t* message, uint32_t message_size,
                                SegmentMessageCursor* out) {
  if (message_size < 4) return false;
  uint32_t payload_size;
  memcpy(&payload_size, message, sizeof(payload_size));
  // A payload size above the message size would wrap the subtraction; 0 makes the next check
  // reject it.
  uint32_t header_size = payload_size > message_size ? 0 : message_size - payload_size;
  if (header_size == 0 || header_size % 4 != 0 || payload_size < 4) return false;
  out->payload_ = message + header_size;
  out->position_ = 0;
  out->end_ = payload_size;
  return true;
}

bool SegmentMessageCursor::NextString(std::string* out) {
  if (remaining() < 4) return false;
  int32_t length;
  memcpy(&length, payload_ + position_, sizeof(length));
  uint32_t start = position_ + 4;
  if (length < 0 || static_cast<uint32_t>(length) > end_ - start) return false;
  out->assign(reinterpret_cast<const char*>(payload_ + start), static_cast<size_t>(length));
  // A length of 5 takes 8 bytes; a last string lacking its padding ends at end_.
  uint64_t padded = (static_cast<uint64_t>(length) + 3) / 4 * 4;
  uint64_t next = start + padded;
  position_ = next > end_ ? end_ : static_cast<uint32_t>(next);
  return true;
}

}  // namespace base
