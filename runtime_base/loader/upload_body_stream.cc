#include "runtime_base/loader/upload_body_stream.h"

#include <utility>

#include "base/check/check.h"
#include "runtime_base/loader/net_errors.h"

namespace runtime_base {

UploadBodyStream::UploadBodyStream(bool is_chunked, int64_t identifier)
    : is_chunked_(is_chunked), identifier_(identifier) {}

UploadBodyStream::~UploadBodyStream() = default;

int UploadBodyStream::Init(CompletionCallback callback) {
  Reset();
  int result = InitInternal();
  if (result == kNetIoPending) {
    init_callback_ = std::move(callback);
    return result;
  }
  initialized_ = result == kNetOk;
  return result;
}

int UploadBodyStream::Read(char* buffer, int length, CompletionCallback callback) {
  KILN_CHECK(initialized_ && read_callback_.is_empty() && length > 0,
             "an upload read needs a finished init, no read waiting and room");
  if (IsEOF()) return 0;
  int result = ReadInternal(buffer, length);
  if (result == kNetIoPending) {
    read_callback_ = std::move(callback);
    return result;
  }
  NoteRead(result);
  return result;
}

void UploadBodyStream::Reset() {
  init_callback_.Reset();
  read_callback_.Reset();
  initialized_ = false;
  final_chunk_ = false;
  ended_ = false;
  position_ = 0;
  if (!is_chunked_) size_ = 0;
  ResetInternal();
}

bool UploadBodyStream::IsEOF() const {
  if (is_chunked_) return ended_;
  return initialized_ && position_ == size_;
}

void UploadBodyStream::NoteRead(int result) {
  if (result > 0) position_ += static_cast<uint64_t>(result);
  // A chunked body ends with the read that returned after its final chunk was marked, or with
  // an empty read.
  if (is_chunked_ && result >= 0 && (final_chunk_ || result == 0)) ended_ = true;
}

void UploadBodyStream::OnInitCompleted(int result) {
  if (init_callback_.is_empty()) return;  // reset meanwhile
  initialized_ = result == kNetOk;
  init_callback_.RunOnce(result);
}

void UploadBodyStream::OnReadCompleted(int result) {
  if (read_callback_.is_empty()) return;  // reset meanwhile
  NoteRead(result);
  read_callback_.RunOnce(result);
}

ElementsUploadStream::ElementsUploadStream(std::shared_ptr<const UploadData> data,
                                           int64_t identifier)
    : UploadBodyStream(false, identifier), data_(data), reader_(std::move(data)) {}

ElementsUploadStream::~ElementsUploadStream() = default;

int ElementsUploadStream::InitInternal() {
  SetSize(data_->TotalSize());
  return kNetOk;
}

int ElementsUploadStream::ReadInternal(char* buffer, int length) {
  int64_t got = reader_.Read(buffer, static_cast<uint64_t>(length));
  return static_cast<int>(got);
}

void ElementsUploadStream::ResetInternal() { reader_.Rewind(); }

}  // namespace runtime_base
