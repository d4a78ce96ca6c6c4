/*
 * Builds a request body as a list of byte and file-range elements and copies it out in order
 * through a cursor: the element's index, the offset inside it and one open file. A read takes
 * bytes from a single element, so callers go on reading until they get 0. Files are opened when
 * the reader reaches them, not when they are added.
 */
#include "runtime_base/loader/upload_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "runtime_base/loader/net_errors.h"

namespace runtime_base {

void UploadData::AppendBytes(std::string bytes) {
  UploadElement element;
  element.kind = UploadElement::Kind::kBytes;
  element.length = bytes.size();
  element.bytes = std::move(bytes);
  elements_.push_back(std::move(element));
}

void UploadData::AppendFileRange(std::string path, uint64_t offset, uint64_t length) {
  UploadElement element;
  element.kind = UploadElement::Kind::kFileRange;
  element.path = std::move(path);
  element.offset = offset;
  element.length = length;
  elements_.push_back(std::move(element));
}

uint64_t UploadData::TotalSize() const {
  uint64_t total = 0;
  for (const UploadElement& element : elements_) total += element.length;
  return total;
}

UploadReader::UploadReader(std::shared_ptr<const UploadData> data) : data_(std::move(data)) {}

UploadReader::~UploadReader() { CloseFile(); }

void UploadReader::CloseFile() {
  if (file_ >= 0) close(file_);
  file_ = -1;
}

void UploadReader::Rewind() {
  CloseFile();
  element_ = 0;
  element_offset_ = 0;
}

int64_t UploadReader::Read(char* buffer, uint64_t size) {
  while (data_ && element_ < data_->elements().size()) {
    const UploadElement& element = data_->elements()[element_];
    uint64_t left = element.length - element_offset_;
    // A finished or zero-length element is stepped over inside the loop, since returning a count
    // of 0 would tell the caller that the body had ended.
    if (left == 0) {
      CloseFile();
      ++element_;
      element_offset_ = 0;
      continue;
    }
    uint64_t count = std::min(left, size);
    if (element.kind == UploadElement::Kind::kBytes) {
      std::memcpy(buffer, element.bytes.data() + element_offset_, count);
      element_offset_ += count;
      return static_cast<int64_t>(count);
    }
    if (file_ < 0) {
      file_ = open(element.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (file_ < 0) return kNetFileNotFound;
    }
    // pread takes an absolute place, so a short read simply resumes: offset 100, length 50 and 20
    // bytes read continue at 120 with 30 left. End of file and a read error both give the mismatch
    // code.
    ssize_t got = pread(file_, buffer, count, static_cast<off_t>(element.offset + element_offset_));
    if (got <= 0) return kNetContentLengthMismatch;
    element_offset_ += static_cast<uint64_t>(got);
    return got;
  }
  return 0;
}

}  // namespace runtime_base
