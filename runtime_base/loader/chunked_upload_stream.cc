/*
 * Buffers appended chunks and hands them to reads through a moving offset. A read that catches up
 * with an unfinished body parks its buffer, and the next append fills it and completes the read.
 */
#include "runtime_base/loader/chunked_upload_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime_base/loader/net_errors.h"

namespace runtime_base {

bool ChunkedUploadStream::Writer::AppendData(const char* data, size_t size, bool is_last) {
  ChunkedUploadStream* stream = stream_.get();
  return stream != nullptr && stream->Append(data, size, is_last);
}

ChunkedUploadStream::ChunkedUploadStream(int64_t identifier) : UploadBodyStream(true, identifier) {}

ChunkedUploadStream::~ChunkedUploadStream() = default;

bool ChunkedUploadStream::Append(const char* data, size_t size, bool is_last) {
  if (all_appended_) return false;
  if (size > 0) bytes_.append(data, size);
  all_appended_ = is_last;
  if (waiting_buffer_ == nullptr) return true;
  // A read waits for these bytes (or for the end): answer it now.
  char* buffer = std::exchange(waiting_buffer_, nullptr);
  int length = std::exchange(waiting_length_, 0);
  OnReadCompleted(CopyOut(buffer, length));
  return true;
}

int ChunkedUploadStream::InitInternal() { return kNetOk; }

int ChunkedUploadStream::ReadInternal(char* buffer, int length) {
  if (offset_ == bytes_.size() && !all_appended_) {
    waiting_buffer_ = buffer;
    waiting_length_ = length;
    return kNetIoPending;
  }
  return CopyOut(buffer, length);
}

int ChunkedUploadStream::CopyOut(char* buffer, int length) {
  // With 5 bytes stored, an offset of 3 and a length of 16, 2 bytes are copied.
  size_t now = std::min(bytes_.size() - offset_, static_cast<size_t>(length));
  std::memcpy(buffer, bytes_.data() + offset_, now);
  offset_ += now;
  if (all_appended_ && offset_ == bytes_.size()) SetIsFinalChunk();
  return static_cast<int>(now);
}

void ChunkedUploadStream::ResetInternal() {
  // The bytes and the end mark stay, so a finished body can be replayed without its writer.
  offset_ = 0;
  waiting_buffer_ = nullptr;
  waiting_length_ = 0;
}

}  // namespace runtime_base
