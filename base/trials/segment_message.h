// SegmentMessageCursor: reads the strings of a `MessageBuffer` message that another process
// copied into a shared segment (trial and feature-override records).
//
//   base::SegmentMessageCursor cursor;
//   std::string name;
//   if (!base::SegmentMessageCursor::Open(bytes, message_size, &cursor) ||
//       !cursor.NextString(&name)) {
//     return false;   // malformed: skip the record
//   }
//
// The message is a 4-byte payload size (the header's first word, the header being the message
// size minus that payload size), then the payload. A message is accepted only when its header
// size is a non-zero multiple of 4 and its payload at least 4 bytes. A string is a signed 32-bit
// length, then the bytes, padded to a multiple of 4; every length is checked against the bytes
// left. The cursor does not own the bytes, which must outlive it; one thread at a time.

#ifndef BASE_TRIALS_SEGMENT_MESSAGE_H_
#define BASE_TRIALS_SEGMENT_MESSAGE_H_

#include <stdint.h>

#include <string>

namespace base {

class SegmentMessageCursor {
 public:
  SegmentMessageCursor() = default;

  // Opens the `message_size` bytes at `message`; false when they do not form a valid message.
  static bool Open(const uint8_t* message, uint32_t message_size, SegmentMessageCursor* out);

  // Reads the next string into `out`: false when fewer than 4 bytes remain, the length is
  // negative or longer than what follows. Advances past the padded string (at most to the end).
  bool NextString(std::string* out);

  uint32_t remaining() const { return end_ - position_; }

 private:
  const uint8_t* payload_ = nullptr;
  uint32_t position_ = 0;
  uint32_t end_ = 0;
};

}  // namespace base

#endif  // BASE_TRIALS_SEGMENT_MESSAGE_H_
