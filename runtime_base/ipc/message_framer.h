// MessageFramer: cuts the byte stream of a channel into host messages and hands each its
// attachments, refusing whatever does not follow the framing.
//
//   runtime_base::MessageFramer framer;
//   framer.Append(bytes, count, std::move(received_descriptors));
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
// (error() says which); nothing is allocated for a size before its bytes arrive. Descriptors the
// framer holds are closed when it goes. One thread at a time.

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

  enum Status { kMessage, kNeedMore, kBroken };

  MessageFramer();
  MessageFramer(const MessageFramer&) = delete;
  MessageFramer& operator=(const MessageFramer&) = delete;
  ~MessageFramer();

  // Adds `size` bytes that one read brought, with the descriptors that came with them (owned by
  // the framer from now on).
  void Append(const char* data, size_t size, std::vector<int> descriptors);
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
  // The stream offset of the next message's first byte.
  uint64_t NextMessageOffset() const { return consumed_ + read_position_; }

  std::string pending_;
  size_t read_position_ = 0;  // into pending_
  uint64_t consumed_ = 0;     // stream offset of pending_[0]
  std::deque<Batch> batches_;
  std::string error_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_MESSAGE_FRAMER_H_
