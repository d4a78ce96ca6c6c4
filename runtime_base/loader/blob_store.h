// Blob storage: the blobs of a session (immutable byte sequences made of in-memory parts and
// file ranges) by identifier, and BlobReader, which computes a blob's size and reads its bytes.
//
//   auto storage = base::MakeRefCounted<runtime_base::BlobStore>();
//   storage->RegisterBlob("uuid-1", {runtime_base::BlobItem::Bytes("hello")});
//   std::unique_ptr<runtime_base::BlobHandle> handle = storage->GetBlobHandle("uuid-1");
//   runtime_base::BlobReader reader(std::move(handle), file_system, file_runner);
//   if (reader.CalculateSize(done) == BlobReader::kDone) ... reader.total_size() ...
//   auto buffer = base::MakeRefCounted<runtime_base::ByteBlock>(reader.total_size());
//   int read = 0;
//   reader.Read(buffer, buffer->size(), &read, on_read);
//
// Operations answer kDone (finished now; results in the out values), kIoPending (the completion
// follows with the net result: the byte count for reads, 0 or a negative error for sizes) or
// kFailed (net_error() tells why). A blob with file parts does its file work on `file_runner`
// through the file-system context; completions come back on the thread that called the reader,
// through weak links, so a destroyed reader's completions are dropped.
//
// The storage context may be used from any thread (a lock guards the table); handles keep their
// blob's data alive after it is unregistered. A reader belongs to the thread that made it.

#ifndef RUNTIME_BASE_LOADER_BLOB_STORE_H_
#define RUNTIME_BASE_LOADER_BLOB_STORE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/task_runner.h"

namespace runtime_base {

// A counted buffer of bytes that I/O fills.
class ByteBlock : public base::RefCountedObject {
 public:
  explicit ByteBlock(size_t size) : bytes_(size) {}
  char* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<char> bytes_;
};

struct BlobItem {
  enum class Kind { kBytes, kFile };

  static BlobItem Bytes(std::string bytes) {
    BlobItem item;
    item.bytes = std::move(bytes);
    return item;
  }
  // `length` -1: to the end of the file.
  static BlobItem File(std::string path, uint64_t offset = 0, int64_t length = -1) {
    BlobItem item;
    item.kind = Kind::kFile;
    item.path = std::move(path);
    item.offset = offset;
    item.length = length;
    return item;
  }

  Kind kind = Kind::kBytes;
  std::string bytes;
  std::string path;
  uint64_t offset = 0;
  int64_t length = -1;
};

struct BlobData {
  std::vector<BlobItem> items;
};

// A use of one stored blob; the data stays alive while it exists.
class BlobHandle {
 public:
  explicit BlobHandle(std::shared_ptr<const BlobData> data) : data_(std::move(data)) {}
  const BlobData& data() const { return *data_; }
  const std::shared_ptr<const BlobData>& shared_data() const { return data_; }

 private:
  std::shared_ptr<const BlobData> data_;
};

class BlobStore : public base::RefCountedObject {
 public:
  // Stores (or replaces) the blob of `id`.
  void RegisterBlob(const std::string& id, std::vector<BlobItem> items);
  // False when there was none.
  bool UnregisterBlob(const std::string& id);
  // A handle of the blob, or null when none is stored under `id`.
  std::unique_ptr<BlobHandle> GetBlobHandle(const std::string& id) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<const BlobData>> blobs_;
};

// Where the file parts of blobs are read from: the files on disk. Any thread (its operations
// block).
class BlobFileSource : public base::RefCountedObject {
 public:
  // The size of the file at `path`, or a negative net error.
  virtual int64_t FileSize(const std::string& path) const;
  // Reads up to `length` bytes at `offset` into `out`; the count or a negative net error.
  virtual int64_t ReadRange(const std::string& path, uint64_t offset, uint64_t length,
                            char* out) const;
};

class BlobReader {
 public:
  enum Status { kDone = 0, kIoPending = 1, kFailed = 2 };

  BlobReader(std::unique_ptr<BlobHandle> handle, base::RefPtr<BlobFileSource> file_system,
             base::RefPtr<base::TaskRunner> file_runner);
  BlobReader(const BlobReader&) = delete;
  BlobReader& operator=(const BlobReader&) = delete;
  ~BlobReader();

  // Works out the blob's size (the file parts are measured on the file runner).
  Status CalculateSize(base::Callback<void(int)> done);
  // After the size is known.
  uint64_t total_size() const { return total_size_; }
  // Reads up to `length` bytes from the start into `buffer` (one read per reader).
  Status Read(base::RefPtr<ByteBlock> buffer, size_t length, int* bytes_read,
              base::Callback<void(int)> done);
  int net_error() const { return net_error_; }

 private:
  // Sizes (or one negative error) of the items, in order.
  int ApplySizes(const std::vector<int64_t>& sizes);
  void OnSizes(base::Callback<void(int)> done, std::vector<int64_t> sizes);
  void OnRead(base::Callback<void(int)> done, int result);
  bool HasFileItems() const;

  std::unique_ptr<BlobHandle> handle_;
  base::RefPtr<BlobFileSource> file_system_;
  base::RefPtr<base::TaskRunner> file_runner_;
  std::vector<uint64_t> item_sizes_;
  uint64_t total_size_ = 0;
  int net_error_ = 0;
  base::WeakLinkIssuerFor<BlobReader> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_BLOB_STORE_H_
