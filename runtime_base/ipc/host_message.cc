/*
 * Builds and parses messages whose metadata lives in a fixed 20-byte header, read and written
 * through HeaderField and SetHeaderField. The constructors fill in routing, type and priority, and
 * later setters change single fields in place. FromUntrustedBytes screens a byte range before
 * handing it to FromBytes, which stops the process on a bad size. The reply makers all go through
 * MakeReply, so each reply carries the request's id and place.
 */
#include "runtime_base/ipc/host_message.h"

#include <string.h>

#include <utility>

#include "base/check/check.h"

namespace runtime_base {

namespace {
constexpr size_t kRoutingOffset = 4;
constexpr size_t kTypeOffset = 8;
constexpr size_t kFlagsOffset = 12;
constexpr size_t kAttachmentCountOffset = 16;
}  // namespace

HostMessage::HostMessage(int32_t routing_id, uint32_t type, int32_t priority)
    : HostMessage(routing_id, type, priority, kFirstCapacity) {}

HostMessage::HostMessage(int32_t routing_id, uint32_t type, int32_t priority,
                         uint64_t payload_capacity)
    : MessageBuffer(kHeaderSize, payload_capacity) {
  SetHeaderField(kRoutingOffset, static_cast<uint32_t>(routing_id));
  SetHeaderField(kTypeOffset, type);
  // The mask keeps a priority from spilling into the flag bits above it: priority 2 gives a flags
  // word of 0x2.
  SetHeaderField(kFlagsOffset, static_cast<uint32_t>(priority) & kPriorityMask);
}

HostMessage::~HostMessage() = default;

std::unique_ptr<HostMessage> HostMessage::FromBytes(const char* bytes, size_t size) {
  KILN_CHECK(size >= kHeaderSize, "a host message is at least its header");
  uint32_t fields[5];
  // Copied rather than read through a cast pointer, since the bytes may not be aligned for 32-bit
  // access.
  memcpy(fields, bytes, sizeof(fields));
  // For 26 bytes the payload field must be 6, as the header takes 20.
  KILN_CHECK(fields[0] == size - kHeaderSize, "the payload size must match the bytes");
  // Optimization: the payload's block is taken at its size once, rather than grown from the
  // default capacity.
  std::unique_ptr<HostMessage> message(new HostMessage(
      static_cast<int32_t>(fields[1]), fields[2], kHostMessagePriority, fields[0]));
  // Replaces the whole word, so the sender's priority, reply bits and request id win over the
  // priority passed to the constructor. The attachment count in fields[4] is not taken over;
  // AddAttachment writes it as descriptors are added.
  message->set_flags(fields[3]);
  if (fields[0] > 0) memcpy(message->ReserveBytes(fields[0]), bytes + kHeaderSize, fields[0]);
  // The payload keeps the size the peer gave it: a reader must not find a field in padding the
  // peer never sent.
  message->SetHeaderField(0, fields[0]);
  return message;
}

std::unique_ptr<HostMessage> HostMessage::FromUntrustedBytes(const char* bytes, size_t size) {
  // The size test must come before the subtraction below, which would wrap around for fewer than
  // 20 bytes.
  if (bytes == nullptr || size < kHeaderSize) return nullptr;
  uint32_t payload_size;
  memcpy(&payload_size, bytes, sizeof(payload_size));
  if (payload_size != size - kHeaderSize) return nullptr;
  return FromBytes(bytes, size);
}

uint32_t HostMessage::HeaderField(size_t offset) const {
  uint32_t value;
  memcpy(&value, header() + offset, sizeof(value));
  return value;
}

void HostMessage::SetHeaderField(size_t offset, uint32_t value) {
  memcpy(mutable_header() + offset, &value, sizeof(value));
}

int32_t HostMessage::routing_id() const {
  return static_cast<int32_t>(HeaderField(kRoutingOffset));
}

uint32_t HostMessage::type() const { return HeaderField(kTypeOffset); }

uint32_t HostMessage::flags() const { return HeaderField(kFlagsOffset); }

void HostMessage::set_flags(uint32_t flags) { SetHeaderField(kFlagsOffset, flags); }

void HostMessage::AddAttachment(int descriptor) {
  auto owner = std::make_unique<base::OwnedOsHandle>();
  owner->Set(descriptor);
  attachments_.push_back(std::move(owner));
  SetHeaderField(kAttachmentCountOffset, static_cast<uint32_t>(attachments_.size()));
}

int HostMessage::attachment(size_t index) const {
  KILN_CHECK(index < attachments_.size(), "attachment index out of range");
  return static_cast<int>(attachments_[index]->Get());
}

// The emptied slot stays in the vector, so the indexes of the other attachments do not shift.
int HostMessage::TakeAttachment(size_t index) {
  KILN_CHECK(index < attachments_.size(), "attachment index out of range");
  return static_cast<int>(attachments_[index]->Release());
}

// Clears the old id first, since OR alone would mix the two. Flags 0x6 with id 5 become 0x506; id
// bits above the lower 24 are dropped, so 0x1000001 is stored as 1.
void HostMessage::set_request_id(uint32_t id) {
  set_flags((flags() & ~(kRequestIdMask << kRequestIdShift)) | (id & kRequestIdMask)
                                                                   << kRequestIdShift);
}

// Starts from fresh flags, so the request's sync bit is not copied. A request with flags 0x506 (id
// 5, sync, priority 2) gets a reply with 0x50A.
std::unique_ptr<HostMessage> MakeReply(const HostMessage& request) {
  auto reply =
      std::make_unique<HostMessage>(request.routing_id(), request.type(), request.priority());
  reply->set_flags(reply->flags() | kReplyFlag);
  reply->set_request_id(request.request_id());
  reply->set_request_place(request.request_place());
  return reply;
}

std::unique_ptr<HostMessage> MakeErrorReply(const HostMessage& request) {
  std::unique_ptr<HostMessage> reply = MakeReply(request);
  reply->set_flags(reply->flags() | kReplyErrorFlag);
  return reply;
}

std::unique_ptr<HostMessage> MakeInt32Reply(const HostMessage& request, int32_t value) {
  std::unique_ptr<HostMessage> reply = MakeReply(request);
  reply->WriteInt32(value);
  return reply;
}

std::unique_ptr<HostMessage> MakeBytesReply(const HostMessage& request, const std::string& bytes) {
  std::unique_ptr<HostMessage> reply = MakeReply(request);
  reply->WriteString8(bytes);
  return reply;
}

std::unique_ptr<HostMessage> MakeUint64Reply(const HostMessage& request, uint64_t value) {
  std::unique_ptr<HostMessage> reply = MakeReply(request);
  // The cast keeps all 64 bits, so the largest value travels as -1 and the reader must cast back.
  reply->WriteInt64(static_cast<int64_t>(value));
  return reply;
}

SyncHostMessage::SyncHostMessage(int32_t routing_id, uint32_t type,
                                 std::unique_ptr<ReplyReader> reply_reader, int32_t priority)
    : HostMessage(routing_id, type, priority), reply_reader_(std::move(reply_reader)) {
  // Added to the existing flags to keep the priority: 0x2 becomes 0x6.
  set_flags(flags() | kSyncMessageFlag);
}

SyncHostMessage::~SyncHostMessage() = default;

}  // namespace runtime_base
