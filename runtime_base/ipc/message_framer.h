// MessageFramer: cuts the byte stream of a channel into host messages and hands each its
// attachments, refusing whatever does not follow the framing.
//
//   runtime_base::MessageFramer framer;
//   size_t room;
//   char* space = framer.ReadSpace(4096, &room);
//   ssize_t got = ...read at most `room` bytes into `space`, with their descriptors...;
//   framer.CommitRead(got, std::move(received_descriptors));   // or Append(bytes, count, ...)
//   std::unique_ptr<runtime_base::HostMessage> message;
//   while (framer.Next(&message) == runtime_base::MessageFramer::kMessage) Deliver(...);
//   if (framer.broken()) Close(framer.error());
//
// The stream is a sequence of whole messages (runtime_base/ipc/host_message.h): header, then the
// payload the header announces. Descriptors arrive with the bytes of the read that brought the
// first byte of their message, and the message's header announces how many there are. The
// header is outside input: a payload size above kMaximumPayloadSize or not a multiple of 4, more
// than kMaximumAttachments attachments, announced attachments that did not come, descriptors that
// no message announced, and a stream that ends inside a message all break the stream for good
// (error() says which). A size is not trusted before its bytes arrive: what is allocated for a
// message runs ahead of its arrived bytes by at most kAllocationAhead or as many bytes again as
// have arrived. Descriptors the framer holds are closed when it goes. One thread at a time.
//
// Optimization: once a message's header is in and its payload is not, the rest of the payload is
// read straight into the message (ReadSpace points into it), so a large message is not copied
// out of a read buffer after it arrived. When a kept message block holds the whole payload
// (base/values/message_buffer.h), the message takes it at once and the payload is read into it
// without the message growing on the way. The read that ends it may go on into the framer's buffer
// (ReadSpaces), so that a read which does not fill both shows the socket empty without another.

#ifndef RUNTIME_BASE_IPC_MESSAGE_FRAMER_H_
#define RUNTIME_BASE_IPC_MESSAGE_FRAMER_H_

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/os/owned_os_handle.h"
#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

class MessageFramer {
 public:
  static constexpr uint32_t kMaximumPayloadSize = 64u << 20;
  static constexpr uint32_t kMaximumAttachments = 8;
  static constexpr size_t kAllocationAhead = 256 * 1024;

  enum Status { kMessage, kNeedMore, kBroken };

  MessageFramer();
  MessageFramer(const MessageFramer&) = delete;
  MessageFramer& operator=(const MessageFramer&) = delete;
  ~MessageFramer();

  // Adds `size` bytes that one read brought, with the descriptors that came with them (owned by
  // the framer from now on).
  void Append(const char* data, size_t size, std::vector<int> descriptors);
  // Where the next read may put its bytes, and how many (`*room`, at least 1): up to `wanted`
  // bytes in the framer's own buffer, or, while a message's payload is arriving, the rest of that
  // payload (up to the allocation bound) inside the message itself. Valid until the next call.
  char* ReadSpace(size_t wanted, size_t* room);
  struct Space {
    char* data;
    size_t size;
  };
  // ReadSpace's space and, when that one ends the payload of the message arriving, a second one
  // in the framer's own buffer (up to `wanted` bytes) for what follows the message, so that one
  // read can take the end of a large message and whatever came after it. The number of spaces
  // (1 or 2), valid until the next call.
  int ReadSpaces(size_t wanted, Space spaces[2]);
  // The read put `count` bytes (at most the room given, filling the first space before the
  // second) at the spaces given; `descriptors` came with them, as for Append.
  void CommitRead(size_t count, std::vector<int> descriptors);
  // The next whole message with its attachments, kNeedMore until one is complete, or kBroken.
  Status Next(std::unique_ptr<HostMessage>* message);
  // The stream has ended: false (and broken) when it ended inside a message or left descriptors
  // that no message claimed.
  bool Finish();

  bool broken() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  struct Batch {
    uint64_t begin;  // the stream offsets of the read that brought the descriptors
    uint64_t end;
    std::vector<std::unique_ptr<base::OwnedOsHandle>> descriptors;
  };

  Status Break(const std::string& error);
  void AddBatch(size_t size, std::vector<int> descriptors);
  // Counts `count` bytes just placed at ReadSpace's pointer.
  void Advance(size_t count);
  // Moves the unread bytes to the front and makes room for `wanted` more.
  void MakeRoom(size_t wanted);
  // Reserves the next stretch of the partial message's payload.
  void ReservePartial();
  // Starts the partial message from a checked header, taking the payload bytes already read.
  void StartPartial(const char* header_bytes, uint64_t start);
  Status FinishPartial(std::unique_ptr<HostMessage>* message);
  // The stream offset of the next message's first byte.
  uint64_t NextMessageOffset() const {
    return partial_ ? partial_start_ : received_ - (size_ - read_position_);
  }

  // Bytes read and not yet framed: buffer_[read_position_, size_).
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t read_position_ = 0;
  uint64_t received_ = 0;  // stream offset after the last byte read
  // The message whose header came and whose payload is still arriving.
  std::unique_ptr<HostMessage> partial_;
  uint64_t partial_start_ = 0;  // stream offset of its header
  uint32_t partial_payload_ = 0;
  uint32_t partial_attachments_ = 0;
  size_t partial_reserved_ = 0;  // payload bytes reserved in the message
  size_t partial_filled_ = 0;    // payload bytes read into it
  bool partial_has_room_ = false;  // its buffer holds the whole payload already
  std::deque<Batch> batches_;
  std::string error_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_MESSAGE_FRAMER_H_
