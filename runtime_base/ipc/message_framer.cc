#include "runtime_base/ipc/message_framer.h"

#include <string.h>

#include <utility>

namespace runtime_base {

namespace {

// Consumed bytes are dropped from the front of the buffer once this many have gathered.
constexpr size_t kCompactionThreshold = 64 * 1024;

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

void MessageFramer::Append(const char* data, size_t size, std::vector<int> descriptors) {
  const uint64_t begin = consumed_ + pending_.size();
  if (!descriptors.empty()) {
    Batch batch{begin, begin + size, {}};
    for (int descriptor : descriptors) {
      batch.descriptors.push_back(std::make_unique<base::OwnedOsHandle>());
      batch.descriptors.back()->Set(descriptor);
    }
    batches_.push_back(std::move(batch));
  }
  if (broken()) return;
  if (read_position_ >= kCompactionThreshold) {
    pending_.erase(0, read_position_);
    consumed_ += read_position_;
    read_position_ = 0;
  }
  pending_.append(data, size);
}

MessageFramer::Status MessageFramer::Break(const std::string& error) {
  if (error_.empty()) error_ = error;
  batches_.clear();
  pending_.clear();
  read_position_ = 0;
  return kBroken;
}

MessageFramer::Status MessageFramer::Next(std::unique_ptr<HostMessage>* message) {
  if (broken()) return kBroken;
  const uint64_t start = NextMessageOffset();
  // Descriptors whose read ended before this message began belong to no message.
  if (!batches_.empty() && batches_.front().end <= start) {
    return Break("descriptors arrived that no message announced");
  }
  const size_t available = pending_.size() - read_position_;
  if (available < sizeof(Header)) return kNeedMore;
  Header header;
  memcpy(&header, pending_.data() + read_position_, sizeof(header));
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
  if (available < total) return kNeedMore;
  // A message without attachments that reaches past the read its descriptors came with leaves
  // them to no message at all: it is refused with them.
  if (header.attachment_count == 0 && batch_here && start + total >= batches_.front().end) {
    return Break("descriptors arrived that no message announced");
  }
  *message = HostMessage::FromBytes(pending_.data() + read_position_, total);
  if (header.attachment_count > 0) {
    for (std::unique_ptr<base::OwnedOsHandle>& descriptor : batches_.front().descriptors) {
      (*message)->AddAttachment(static_cast<int>(descriptor->Release()));
    }
    batches_.pop_front();
  }
  read_position_ += total;
  if (read_position_ == pending_.size()) {
    consumed_ += read_position_;
    pending_.clear();
    read_position_ = 0;
  }
  return kMessage;
}

bool MessageFramer::Finish() {
  if (broken()) return false;
  const size_t left = pending_.size() - read_position_;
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
