// HostMessage: a message between the processes of an application: a MessageBuffer whose header
// names the message's type and the frame or view it concerns, with descriptors attached.
//
//   auto message = std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId,
//                                                              runtime_base::MakeMessageType(0x3a,
//                                                              0x23));
//   message->WriteInt32(request_id);
//   message->AddAttachment(section_fd);      // owned by the message from now on
//   channel->Send(std::move(message));
//
// The header holds five 32-bit fields in the machine's byte order:
//
//   offset 0    uint32  payload size (kept by MessageBuffer::ReserveBytes)
//   offset 4    int32   routing id (kControlRoutingId: the process as a whole)
//   offset 8    uint32  type: class << 16 | number
//   offset 12   uint32  flags; bits 0 and 1 hold the priority (2 for every message made here)
//   offset 16   uint32  attachment count: how many descriptors travel with the message
//
// The payload follows at kHeaderSize. A message owns its attachments and closes those it still
// holds when it goes. A message belongs to one thread at a time.

#ifndef RUNTIME_BASE_IPC_HOST_MESSAGE_H_
#define RUNTIME_BASE_IPC_HOST_MESSAGE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/os/owned_os_handle.h"
#include "base/values/message_buffer.h"

namespace runtime_base {

// Addresses a control message to the receiving process as a whole.
inline constexpr int32_t kControlRoutingId = 0x7FFFFFFF;
// The priority every message is made with.
inline constexpr int32_t kHostMessagePriority = 2;

constexpr uint32_t MakeMessageType(uint16_t message_class, uint16_t number) {
  return uint32_t{message_class} << 16 | number;
}

class HostMessage : public base::MessageBuffer {
 public:
  static constexpr uint64_t kHeaderSize = 20;
  static constexpr uint32_t kPriorityMask = 0x3;

  HostMessage(int32_t routing_id, uint32_t type, int32_t priority = kHostMessagePriority);
  HostMessage(const HostMessage&) = delete;
  HostMessage& operator=(const HostMessage&) = delete;
  ~HostMessage() override;

  // A message with the header fields and payload of `bytes` (a whole message whose payload size
  // field equals the bytes after the header, as MessageFramer checks). No attachments yet.
  static std::unique_ptr<HostMessage> FromBytes(const char* bytes, size_t size);

  int32_t routing_id() const;
  uint32_t type() const;
  uint16_t message_class() const { return static_cast<uint16_t>(type() >> 16); }
  uint16_t number() const { return static_cast<uint16_t>(type() & 0xFFFF); }
  uint32_t flags() const;
  void set_flags(uint32_t flags);
  int32_t priority() const { return static_cast<int32_t>(flags() & kPriorityMask); }

  // Takes ownership of `descriptor`, which travels with the message; the header's count follows.
  void AddAttachment(int descriptor);
  size_t attachment_count() const { return attachments_.size(); }
  // The attachment's descriptor, still owned by the message.
  int attachment(size_t index) const;
  // Gives the attachment up: the caller owns the descriptor (the count stays).
  int TakeAttachment(size_t index);

  // Set by a receiver whose handler could not read the payload.
  bool dispatch_error() const { return dispatch_error_; }
  void set_dispatch_error() { dispatch_error_ = true; }

 private:
  uint32_t HeaderField(size_t offset) const;
  void SetHeaderField(size_t offset, uint32_t value);

  std::vector<std::unique_ptr<base::OwnedOsHandle>> attachments_;
  bool dispatch_error_ = false;
};

// What sends host messages: the page process's thread object, a child-process host, and later
// every per-frame observer of the page side. Send takes the message in every case and answers
// whether it was accepted.
class HostMessageSender {
 public:
  virtual bool Send(std::unique_ptr<HostMessage> message) = 0;

 protected:
  virtual ~HostMessageSender() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_HOST_MESSAGE_H_
