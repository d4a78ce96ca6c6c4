// The growable serialisation buffer of host messages and of records copied between processes.
//
//   MessageBuffer message;
//   message.WriteInt32(7);
//   message.WriteString8("name");
//   MessageReader reader(message);
//   int32_t number;
//   std::string name;
//   if (!reader.NextInt32(&number) || !reader.NextString8(&name)) return false;
//
// One heap block holds a header and a payload:
//
//   offset 0               4 bytes  payload size (unsigned 32-bit, padding included)
//   offset 4               h - 4    fields of a subclass's larger header (none by default)
//   offset h               payload  the items, each starting at a multiple of 4
//
// Every write goes through `ReserveBytes`, which pads the item with zero bytes to a multiple of
// 4 and keeps the payload size in the header equal to the write offset. Values are stored in the
// machine's byte order (writer and reader are processes of this program on one machine). A buffer
// built over received bytes is a read-only view (capacity all ones) that does not own them; a
// view whose size word does not describe a valid header is empty and every read of it fails.
// Allocation failure stops the process. A buffer belongs to one thread at a time. A thread keeps
// up to two released blocks of 16 to 512 KiB for its next large buffers (freed when it ends), and
// the process up to two larger ones (each at most the largest block released, at most 80 MiB),
// so that messages made at every round trip do not fault their pages in each time; the process
// also keeps up to four blocks of 1 to 16 KiB, which a message made on one thread and released on
// another would otherwise cost a slow allocation each.

#ifndef BASE_VALUES_MESSAGE_BUFFER_H_
#define BASE_VALUES_MESSAGE_BUFFER_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base/text/string_span.h"

namespace base {

class MessageBuffer {
 public:
  // The capacity of a read-only view.
  static constexpr uint64_t kViewCapacity = ~uint64_t{0};
  static constexpr uint64_t kDefaultHeaderSize = 4;
  static constexpr uint64_t kFirstCapacity = 64;

  // A 4-byte header and 64 bytes of capacity; the header is zero.
  MessageBuffer();
  // A header of header_size bytes rounded up to a multiple of 4 (at least 4), zero-filled; the
  // subclass fills its own fields.
  explicit MessageBuffer(uint64_t header_size);
  // A read-only view over bytes received as a whole buffer (header and payload). The bytes must
  // outlive the view. When they do not form a valid header the view is empty.
  MessageBuffer(const void* data, int32_t length);
  // Copies are always owned buffers, also when the source is a view; copying an empty view gives
  // an empty default buffer.
  MessageBuffer(const MessageBuffer& other);
  MessageBuffer& operator=(const MessageBuffer& other);
  virtual ~MessageBuffer();

  // The block's start (null for an empty view) and the header's size.
  const char* header() const { return header_; }
  char* mutable_header();
  uint64_t header_size() const { return header_size_; }
  const char* payload() const { return header_ == nullptr ? nullptr : header_ + header_size_; }
  // The first header field; 0 without a header.
  uint32_t payload_size() const {
    if (header_ == nullptr) return 0;
    uint32_t size;
    memcpy(&size, header_, sizeof(size));
    return size;
  }
  // Header and payload: the bytes to copy the whole buffer.
  uint64_t total_size() const { return header_size_ + payload_size(); }
  uint64_t capacity() const { return capacity_; }
  bool is_view() const { return capacity_ == kViewCapacity; }

  // Makes room for n bytes at the write offset, zero-fills the padding up to the next multiple of
  // 4, updates the payload size and gives the n bytes (not cleared) for the caller to fill. A
  // view, or a payload beyond 32 bits, stops the process.
  char* ReserveBytes(uint64_t n);

  // Takes a kept block (see above) that holds `payload_capacity` payload bytes, when one is kept,
  // so that writes up to that size do not grow the buffer. No new memory is taken, so the size
  // may come from outside (a message's announced size). True when the capacity is there now;
  // false, changing nothing, when no kept block is large enough or the buffer is a view.
  [[nodiscard]] bool ReserveFromSpareBlocks(uint64_t payload_capacity);

  void WriteInt16(int16_t value);
  // Also for booleans (0 or 1) and enumerations.
  void WriteInt32(int32_t value);
  // Eight bytes; 64-bit integers take the same form.
  void WriteFloat64(double value);
  void WriteInt64(int64_t value);
  // A signed 32-bit length, then the bytes. False, writing nothing, when the length does not fit
  // in 31 bits.
  bool WriteString8(StringSpan text);
  // A signed 32-bit unit count, then the units. False, writing nothing, when 2 x count does not
  // fit in 31 bits.
  bool WriteString16(WideStringSpan text);
  // A length, then the bytes; false for a negative length.
  bool WriteBlock(const void* data, int32_t length);
  // The bytes without a length; false for a negative length.
  bool WriteRawBytes(const void* data, int32_t length);

 protected:
  // As MessageBuffer(header_size), with room for `payload_capacity` payload bytes from the start
  // (a capacity beyond 32 bits stops the process), so that a payload known in advance is written
  // without the buffer growing.
  MessageBuffer(uint64_t header_size, uint64_t payload_capacity);

 private:
  void Allocate(uint64_t capacity);
  void CopyPayloadFrom(const MessageBuffer& other);
  void SetPayloadSize(uint32_t size);

  char* header_ = nullptr;
  uint64_t header_size_ = 0;
  uint64_t capacity_ = 0;
  uint64_t write_offset_ = 0;
  // The bytes of the heap block (header_size_ + capacity_, or more for a reused block).
  uint64_t block_size_ = 0;
};

}  // namespace base

#endif  // BASE_VALUES_MESSAGE_BUFFER_H_
