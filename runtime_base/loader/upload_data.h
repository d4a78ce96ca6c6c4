// UploadData: the body a request sends, as a list of elements (bytes, or a range of a file),
// read in order as one stream.
//
//   auto upload = std::make_shared<runtime_base::UploadData>();
//   upload->AppendBytes("name=value");
//   upload->AppendFileRange("/tmp/part.bin", 100, 50);   // 50 bytes from offset 100
//   runtime_base::UploadReader reader(upload);
//   reader.Read(buffer, size);   // count, 0 at the end, or a negative network error
//
// An UploadData is immutable once handed to a request and may be shared; a reader belongs to the
// thread that reads it. A file range that is shorter on disk than declared fails the read with
// kNetFileNotFound (missing file) or kNetContentLengthMismatch (short file).

#ifndef RUNTIME_BASE_LOADER_UPLOAD_DATA_H_
#define RUNTIME_BASE_LOADER_UPLOAD_DATA_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace runtime_base {

struct UploadElement {
  enum class Kind { kBytes, kFileRange };
  Kind kind = Kind::kBytes;
  std::string bytes;
  std::string path;
  uint64_t offset = 0;
  uint64_t length = 0;
};

class UploadData {
 public:
  void AppendBytes(std::string bytes);
  void AppendFileRange(std::string path, uint64_t offset, uint64_t length);
  const std::vector<UploadElement>& elements() const { return elements_; }
  // The sum of the elements' lengths.
  uint64_t TotalSize() const;

 private:
  std::vector<UploadElement> elements_;
};

class UploadReader {
 public:
  explicit UploadReader(std::shared_ptr<const UploadData> data);
  UploadReader(const UploadReader&) = delete;
  UploadReader& operator=(const UploadReader&) = delete;
  ~UploadReader();

  // Copies up to `size` bytes; the count, 0 at the end, or a negative network error.
  int64_t Read(char* buffer, uint64_t size);
  // Back to the first byte (a redirect that resends the body).
  void Rewind();

 private:
  void CloseFile();

  std::shared_ptr<const UploadData> data_;
  size_t element_ = 0;
  uint64_t element_offset_ = 0;
  int file_ = -1;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_UPLOAD_DATA_H_
