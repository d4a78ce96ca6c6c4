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
//   offset 12   uint32  flags: bits 0 and 1 hold the priority (2 for every message made here);
//                       kSyncMessageFlag marks a request that waits for its reply, kReplyFlag a
//                       reply, kReplyErrorFlag a reply that carries no answer, and
//                       kPumpWhileWaitingFlag a request whose sender keeps running its thread's
//                       posted tasks while it waits
//   offset 16   uint32  attachment count: how many descriptors travel with the message
//
// The payload follows at kHeaderSize. A message owns its attachments and closes those it still
// holds when it goes. A request that waits, as its channel delivers it, holds a place among the
// channel's unanswered requests (RequestPlace), which the replies made from it share. A message
// belongs to one thread at a time.

#ifndef RUNTIME_BASE_IPC_HOST_MESSAGE_H_
#define RUNTIME_BASE_IPC_HOST_MESSAGE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/os/owned_os_handle.h"
#include "base/values/message_buffer.h"

namespace runtime_base {

// Addresses a control message to the receiving process as a whole.
inline constexpr int32_t kControlRoutingId = 0x7FFFFFFF;
// The priority every message is made with.
inline constexpr int32_t kHostMessagePriority = 2;

// Bits of the flags word above the priority.
inline constexpr uint32_t kSyncMessageFlag = 0x4;
inline constexpr uint32_t kReplyFlag = 0x8;
inline constexpr uint32_t kReplyErrorFlag = 0x10;
inline constexpr uint32_t kPumpWhileWaitingFlag = 0x40;
// A request that waits and its reply carry the request's id in the flags word's upper 24 bits.
inline constexpr int kRequestIdShift = 8;
inline constexpr uint32_t kRequestIdMask = 0xFFFFFF;

constexpr uint32_t MakeMessageType(uint16_t message_class, uint16_t number) {
  return uint32_t{message_class} << 16 | number;
}

// The place a delivered request that waits holds among its channel's unanswered requests. It is
// given back once: when a reply to the request is sent, or when the last message that holds it
// (the request and the replies made from it) is gone, so a request its receiver drops without an
// answer frees its place too. Any thread.
class RequestPlace {
 public:
  virtual ~RequestPlace() = default;
  // Frees the place now; later calls do nothing.
  virtual void GiveBack() = 0;
};

class HostMessage : public base::MessageBuffer {
 public:
  static constexpr uint64_t kHeaderSize = 20;
  static constexpr uint32_t kPriorityMask = 0x3;

  HostMessage(int32_t routing_id, uint32_t type, int32_t priority = kHostMessagePriority);
  HostMessage(const HostMessage&) = delete;
  HostMessage& operator=(const HostMessage&) = delete;
  ~HostMessage() override;

  // A message with the header fields and payload of `bytes` (a whole message whose payload size
  // field equals the bytes after the header, as MessageFramer checks). The payload keeps that
  // size even when it is not a multiple of 4. No attachments yet.
  static std::unique_ptr<HostMessage> FromBytes(const char* bytes, size_t size);
  // FromBytes for bytes from outside (a message nested in another's payload): null when they
  // are not a whole message, where FromBytes would stop the process.
  static std::unique_ptr<HostMessage> FromUntrustedBytes(const char* bytes, size_t size);

  int32_t routing_id() const;
  uint32_t type() const;
  uint16_t message_class() const { return static_cast<uint16_t>(type() >> 16); }
  uint16_t number() const { return static_cast<uint16_t>(type() & 0xFFFF); }
  uint32_t flags() const;
  void set_flags(uint32_t flags);
  int32_t priority() const { return static_cast<int32_t>(flags() & kPriorityMask); }
  bool is_sync() const { return (flags() & kSyncMessageFlag) != 0; }
  bool is_reply() const { return (flags() & kReplyFlag) != 0; }
  bool is_reply_error() const { return (flags() & kReplyErrorFlag) != 0; }
  uint32_t request_id() const { return (flags() >> kRequestIdShift) & kRequestIdMask; }
  void set_request_id(uint32_t id);

  // Takes ownership of `descriptor`, which travels with the message; the header's count follows.
  void AddAttachment(int descriptor);
  size_t attachment_count() const { return attachments_.size(); }
  // The attachment's descriptor, still owned by the message.
  int attachment(size_t index) const;
  // Gives the attachment up: the caller owns the descriptor (the count stays).
  int TakeAttachment(size_t index);

  // The request's place among its channel's unanswered requests (null: it holds none). MakeReply
  // gives the reply the request's place.
  const std::shared_ptr<RequestPlace>& request_place() const { return request_place_; }
  void set_request_place(std::shared_ptr<RequestPlace> place) { request_place_ = std::move(place); }

  // Set by a receiver whose handler could not read the payload. The one thing a receiver may
  // change on a message it was handed read-only.
  bool dispatch_error() const { return dispatch_error_; }
  void set_dispatch_error() const { dispatch_error_ = true; }

 private:
  // A message with room for `payload_capacity` payload bytes from the start.
  HostMessage(int32_t routing_id, uint32_t type, int32_t priority, uint64_t payload_capacity);

  uint32_t HeaderField(size_t offset) const;
  void SetHeaderField(size_t offset, uint32_t value);

  std::vector<std::unique_ptr<base::OwnedOsHandle>> attachments_;
  std::shared_ptr<RequestPlace> request_place_;
  mutable bool dispatch_error_ = false;
};

// Reads the payload of a reply into the out-parameters its sender prepared. A reader that fails
// leaves the out-parameters it has not reached as they were.
class ReplyReader {
 public:
  virtual ~ReplyReader() = default;
  virtual bool ReadReply(const HostMessage& reply) = 0;
};

// A request that waits for its reply: made with kSyncMessageFlag set and owning the reader of its
// reply. The transport calls ReadReply once a reply arrives; when none arrives (the channel ends
// first) the out-parameters keep the values the caller gave them.
class SyncHostMessage : public HostMessage {
 public:
  SyncHostMessage(int32_t routing_id, uint32_t type, std::unique_ptr<ReplyReader> reply_reader,
                  int32_t priority = kHostMessagePriority);
  ~SyncHostMessage() override;

  ReplyReader* reply_reader() const { return reply_reader_.get(); }
  // The reader, for the transport that keeps it while the request travels.
  std::unique_ptr<ReplyReader> TakeReplyReader() { return std::move(reply_reader_); }

 private:
  std::unique_ptr<ReplyReader> reply_reader_;
};

// Replies to a request that waits (same routing id and type, the request's id, kReplyFlag, the
// request's place), to be sent back through the channel the request came on. The error reply
// carries no answer: the sender's out-parameters stay as they were and its Send gives false.
std::unique_ptr<HostMessage> MakeReply(const HostMessage& request);
std::unique_ptr<HostMessage> MakeErrorReply(const HostMessage& request);
std::unique_ptr<HostMessage> MakeInt32Reply(const HostMessage& request, int32_t value);
std::unique_ptr<HostMessage> MakeBytesReply(const HostMessage& request, const std::string& bytes);
std::unique_ptr<HostMessage> MakeUint64Reply(const HostMessage& request, uint64_t value);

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
