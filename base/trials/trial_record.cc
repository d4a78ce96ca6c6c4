/*
 * Writes and reads trial records in a shared segment. The writer builds the body in a
 * MessageBuffer, copies it behind two fixed words and enqueues the finished record. Both readers
 * go through OpenBody, which checks the sizes before a cursor walks the strings, while the
 * activated word is accessed on its own as an atomic.
 */
#include "base/trials/trial_record.h"

#include <string.h>

#include <atomic>

#include "base/trials/segment_message.h"
#include "base/values/message_buffer.h"

namespace base {
namespace {

// The activated word and the body size before the body.
constexpr uint32_t kFixedPartSize = 8;

// The body of a valid trial record whose payload holds all of it.
bool OpenBody(const RecordAllocator& allocator, RecordAllocator::Reference ref,
              SegmentMessageCursor* cursor) {
  const auto* payload =
      static_cast<const uint8_t*>(allocator.PayloadOf(ref, kTrialRecordType, kFixedPartSize));
  if (payload == nullptr) return false;
  uint32_t body_size;
  memcpy(&body_size, payload + 4, sizeof(body_size));
  // The sum is taken in 64 bits: a body size of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits and
  // pass.
  if (uint64_t{body_size} + kFixedPartSize > allocator.PayloadSize(ref)) return false;
  return SegmentMessageCursor::Open(payload + kFixedPartSize, body_size, cursor);
}

}  // namespace

RecordAllocator::Reference WriteTrialRecord(RecordAllocator* allocator, StringSpan trial_name,
                                            StringSpan group_name, const TrialParamMap& params,
                                            bool activated) {
  MessageBuffer body;
  body.WriteString8(trial_name);
  body.WriteString8(group_name);
  for (const auto& [key, value] : params) {
    body.WriteString8(key);
    body.WriteString8(value);
  }
  // The total includes the 4-byte header. Names "T" and "G" without parameters take 8 bytes each,
  // so the body is 20 bytes and the record's payload 28.
  const uint64_t body_size = body.total_size();
  RecordAllocator::Reference ref =
      allocator->Allocate(kFixedPartSize + body_size, kTrialRecordType);
  if (ref == 0) return 0;
  auto* payload = static_cast<uint8_t*>(
      allocator->PayloadOf(ref, kTrialRecordType, kFixedPartSize + body_size));
  const uint32_t activated_word = activated ? 1 : 0;
  const uint32_t body_size_word = static_cast<uint32_t>(body_size);
  memcpy(payload, &activated_word, sizeof(activated_word));
  memcpy(payload + 4, &body_size_word, sizeof(body_size_word));
  memcpy(payload + kFixedPartSize, body.header(), body_size);
  // Enqueued last, so that a process walking the segment meets the record only once it is filled.
  allocator->Enqueue(ref);
  return ref;
}

void MarkTrialRecordActivated(RecordAllocator* allocator, RecordAllocator::Reference ref) {
  if (allocator->readonly()) return;
  auto* activated = static_cast<uint32_t*>(allocator->PayloadOf(ref, kTrialRecordType, 4));
  if (activated == nullptr) return;
  // The release store pairs with the acquire load in IsTrialRecordActivated, which may run in
  // another process.
  std::atomic_ref<uint32_t>(*activated).store(1, std::memory_order_release);
}

bool IsTrialRecordActivated(const RecordAllocator& allocator, RecordAllocator::Reference ref) {
  auto* activated = static_cast<uint32_t*>(allocator.PayloadOf(ref, kTrialRecordType, 4));
  return activated != nullptr &&
         std::atomic_ref<uint32_t>(*activated).load(std::memory_order_acquire) != 0;
}

bool ReadTrialRecordNames(const RecordAllocator& allocator, RecordAllocator::Reference ref,
                          std::string* trial_name, std::string* group_name) {
  SegmentMessageCursor cursor;
  // When the second string is malformed, trial_name has already been overwritten, so use the
  // outputs only on true.
  return OpenBody(allocator, ref, &cursor) && cursor.NextString(trial_name) &&
         cursor.NextString(group_name);
}

bool ReadTrialRecordParams(const RecordAllocator& allocator, RecordAllocator::Reference ref,
                           TrialParamMap* out) {
  SegmentMessageCursor cursor;
  std::string skipped;
  // The two names come before the parameters and are read just to move past them.
  if (!OpenBody(allocator, ref, &cursor) || !cursor.NextString(&skipped) ||
      !cursor.NextString(&skipped)) {
    return false;
  }
  // Fewer than 4 bytes cannot hold a length, so such a remainder ends the list without an error.
  while (cursor.remaining() >= 4) {
    std::string key;
    if (!cursor.NextString(&key)) break;
    std::string value;
    // An empty key with nothing readable after it counts as the end; a named key without a value
    // fails the read. Pairs stored before that stay in out.
    if (!cursor.NextString(&value)) return key.empty();
    (*out)[key] = value;
  }
  return true;
}

}  // namespace base
