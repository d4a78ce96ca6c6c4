#include "runtime_base/ipc/message_framer.h"

#include <string.h>

#include <utility>

namespace runtime_base {

namespace {

struct Header {
  uint32_t payload_size;
  int32_t routing_id;
  uint32_t type;
  uint32_t flags;
  uint32_t attachment_count;
};
static_assert(sizeof(Header) == HostMessage::kHeaderSize);

}  // namespace

MessageFramer::MessageFramer() = default;

MessageFramer::~MessageFramer() = default;

void MessageFramer::AddBatch(size_t size, std::vector<int> descriptors) {
  if (descriptors.empty()) return;
  Batch batch{received_, received_ + size, {}};
  for (int descriptor : descriptors) {
    batch.descriptors.push_back(std::make_unique<base::OwnedOsHandle>());
    batch.descriptors.back()->Set(descriptor);
  }
  batches_.push_back(std::move(batch));
}

void MessageFramer::Append(const char* data, size_t size, std::vector<int> descriptors) {
  AddBatch(size, std::move(descriptors));
  if (broken()) return;
  while (size > 0) {
    size_t room;
    char* space = ReadSpace(size, &room);
    const size_t count = room < size ? room : size;
    memcpy(space, data, count);
    Advance(count);
    data += count;
    size -= count;
  }
}

char* MessageFramer::ReadSpace(size_t wanted, size_t* room) {
  if (wanted == 0) wanted = 1;
  if (partial_ && partial_filled_ < partial_payload_) {
    if (partial_filled_ == partial_reserved_) ReservePartial();
    *room = partial_reserved_ - partial_filled_;
    return partial_->mutable_header() + HostMessage::kHeaderSize + partial_filled_;
  }
  MakeRoom(wanted);
  *room = capacity_ - size_;
  return buffer_.get() + size_;
}

int MessageFramer::ReadSpaces(size_t wanted, Space spaces[2]) {
  spaces[0].data = ReadSpace(wanted, &spaces[0].size);
  if (!partial_ || partial_filled_ >= partial_payload_ ||
      partial_filled_ + spaces[0].size < partial_payload_) {
    return 1;
  }
  // The first space ends the message; the buffer is empty while its payload arrives.
  MakeRoom(wanted == 0 ? 1 : wanted);
  spaces[1].data = buffer_.get() + size_;
  spaces[1].size = capacity_ - size_;
  return 2;
}

void MessageFramer::CommitRead(size_t count, std::vector<int> descriptors) {
  AddBatch(count, std::move(descriptors));
  if (broken()) return;
  Advance(count);
}

void MessageFramer::Advance(size_t count) {
  received_ += count;
  if (partial_ && partial_filled_ < partial_payload_) {
    // What goes past the end of the payload went into the buffer (ReadSpaces' second space).
    const size_t rest = partial_payload_ - partial_filled_;
    const size_t into_message = count < rest ? count : rest;
    partial_filled_ += into_message;
    count -= into_message;
  }
  size_ += count;
}

void MessageFramer::MakeRoom(size_t wanted) {
  if (read_position_ == size_) {
    read_position_ = size_ = 0;
  } else if (read_position_ > 0 && capacity_ - size_ < wanted) {
    memmove(buffer_.get(), buffer_.get() + read_position_, size_ - read_position_);
    size_ -= read_position_;
    read_position_ = 0;
  }
  if (capacity_ - size_ >= wanted) return;
  size_t grown = 2 * capacity_;
  if (grown < size_ + wanted) grown = size_ + wanted;
  auto bigger = std::make_unique<char[]>(grown);
  if (size_ > 0) memcpy(bigger.get(), buffer_.get(), size_);
  buffer_ = std::move(bigger);
  capacity_ = grown;
}

void MessageFramer::ReservePartial() {
  // Payload sizes are multiples of 4, and so is every stretch: the message's payload size ends
  // equal to the announced one.
  const size_t left = partial_payload_ - partial_reserved_;
  size_t stretch = partial_reserved_ > kAllocationAhead ? partial_reserved_ : kAllocationAhead;
  if (stretch > left || partial_has_room_) stretch = left;
  partial_->ReserveBytes(stretch);
  partial_reserved_ += stretch;
}

void MessageFramer::StartPartial(const char* header_bytes, uint64_t start) {
  Header header;
  memcpy(&header, header_bytes, sizeof(header));
  partial_ = std::make_unique<HostMessage>(header.routing_id, header.type);
  partial_->set_flags(header.flags);
  partial_start_ = start;
  partial_payload_ = header.payload_size;
  partial_attachments_ = header.attachment_count;
  partial_reserved_ = 0;
  partial_filled_ = 0;
  // Optimization: a kept block that holds the whole message becomes its buffer at once, so the
  // payload is read into its final place without the buffer growing (and being copied) on the
  // way. Taking it allocates nothing, so the announced size is not trusted with memory.
  partial_has_room_ = partial_->ReserveFromSpareBlocks(header.payload_size);
  // The payload bytes that came with the header move into the message; the buffer is empty then.
  const char* data = header_bytes + sizeof(header);
  size_t size = size_ - read_position_ - sizeof(header);
  read_position_ = size_ = 0;
  while (size > 0) {
    if (partial_filled_ == partial_reserved_) ReservePartial();
    size_t count = partial_reserved_ - partial_filled_;
    if (count > size) count = size;
    memcpy(partial_->mutable_header() + HostMessage::kHeaderSize + partial_filled_, data, count);
    partial_filled_ += count;
    data += count;
    size -= count;
  }
}

MessageFramer::Status MessageFramer::Break(const std::string& error) {
  if (error_.empty()) error_ = error;
  batches_.clear();
  partial_.reset();
  read_position_ = size_ = 0;
  return kBroken;
}

MessageFramer::Status MessageFramer::Next(std::unique_ptr<HostMessage>* message) {
  if (broken()) return kBroken;
  const uint64_t start = NextMessageOffset();
  // Descriptors whose read ended before this message began belong to no message.
  if (!batches_.empty() && batches_.front().end <= start) {
    return Break("descriptors arrived that no message announced");
  }
  if (partial_) {
    if (partial_filled_ < partial_payload_) return kNeedMore;
    return FinishPartial(message);
  }
  const size_t available = size_ - read_position_;
  if (available < sizeof(Header)) return kNeedMore;
  const char* bytes = buffer_.get() + read_position_;
  Header header;
  memcpy(&header, bytes, sizeof(header));
  if (header.payload_size > kMaximumPayloadSize) {
    return Break("a message announces " + std::to_string(header.payload_size) +
                 " payload bytes, more than a message may have");
  }
  if (header.payload_size % 4 != 0) {
    return Break("a message announces a payload size that is not a multiple of 4");
  }
  if (header.attachment_count > kMaximumAttachments) {
    return Break("a message announces " + std::to_string(header.attachment_count) +
                 " attachments, more than a message may have");
  }
  // Descriptors come with the read that brought the message's first byte.
  const bool batch_here =
      !batches_.empty() && batches_.front().begin <= start && start < batches_.front().end;
  if (header.attachment_count > 0) {
    if (!batch_here) return Break("a message's announced attachments did not arrive");
    if (batches_.front().descriptors.size() != header.attachment_count) {
      return Break(batches_.front().descriptors.size() > header.attachment_count
                       ? "descriptors arrived that no message announced"
                       : "a message's announced attachments did not arrive");
    }
  }
  const size_t total = sizeof(Header) + header.payload_size;
  if (available < total) {
    StartPartial(bytes, start);
    return kNeedMore;
  }
  // A message without attachments that reaches past the read its descriptors came with leaves
  // them to no message at all: it is refused with them.
  if (header.attachment_count == 0 && batch_here && start + total >= batches_.front().end) {
    return Break("descriptors arrived that no message announced");
  }
  *message = HostMessage::FromBytes(bytes, total);
  if (header.attachment_count > 0) {
    for (std::unique_ptr<base::OwnedOsHandle>& descriptor : batches_.front().descriptors) {
      (*message)->AddAttachment(static_cast<int>(descriptor->Release()));
    }
    batches_.pop_front();
  }
  read_position_ += total;
  if (read_position_ == size_) read_position_ = size_ = 0;
  return kMessage;
}

MessageFramer::Status MessageFramer::FinishPartial(std::unique_ptr<HostMessage>* message) {
  const uint64_t start = partial_start_;
  const uint64_t total = sizeof(Header) + uint64_t{partial_payload_};
  // The header's attachment checks passed when it came; what the read of its first byte brought
  // is still the first batch.
  const bool batch_here =
      !batches_.empty() && batches_.front().begin <= start && start < batches_.front().end;
  if (partial_attachments_ == 0 && batch_here && start + total >= batches_.front().end) {
    return Break("descriptors arrived that no message announced");
  }
  if (partial_attachments_ > 0) {
    for (std::unique_ptr<base::OwnedOsHandle>& descriptor : batches_.front().descriptors) {
      partial_->AddAttachment(static_cast<int>(descriptor->Release()));
    }
    batches_.pop_front();
  }
  *message = std::move(partial_);
  return kMessage;
}

bool MessageFramer::Finish() {
  if (broken()) return false;
  if (partial_) {
    Break("the stream ends inside a message");
    return false;
  }
  const size_t left = size_ - read_position_;
  if (left > 0 && left < sizeof(Header)) {
    Break("the stream ends inside a message header");
    return false;
  }
  if (left > 0) {
    Break("the stream ends inside a message");
    return false;
  }
  if (!batches_.empty()) {
    Break("descriptors arrived that no message announced");
    return false;
  }
  return true;
}

}  // namespace runtime_base
