/*
 * Keeps blobs in a locked table and lets a reader first measure them and then copy their bytes. A
 * blob's data is shared through pointers to const, so a handle, a reader and a task on the file
 * runner can use it without holding the table's lock. CalculateSize fills the per-item sizes, and
 * Read fails until their number matches the blob's items. Blobs held wholly in memory finish
 * inside the call, while a single file item sends the work to the file runner and the result back
 * through the calling thread's task runner.
 */
#include "runtime_base/loader/blob_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdint.h>

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/net_errors.h"

namespace runtime_base {
namespace {

// Sizes of the items of `data` (file items measured now), or one negative error.
std::vector<int64_t> MeasureItems(const BlobData& data, const BlobFileSource& file_system) {
  std::vector<int64_t> sizes;
  for (const BlobItem& item : data.items) {
    if (item.kind == BlobItem::Kind::kBytes) {
      sizes.push_back(static_cast<int64_t>(item.bytes.size()));
      continue;
    }
    int64_t file_size = file_system.FileSize(item.path);
    // An error replaces the sizes gathered so far, so the caller gets a list holding one negative
    // value.
    if (file_size < 0) return {file_size};
    // Tested before the subtraction below so that the available count can't go negative. An offset
    // equal to the file size passes and gives an item of 0 bytes.
    if (item.offset > static_cast<uint64_t>(file_size)) return {kNetFileNotFound};
    int64_t available = file_size - static_cast<int64_t>(item.offset);
    // For a file of 100 bytes and an offset of 30, 70 are available: a length of -1 gives 70, 50
    // gives 50, and 90 is cut to 70.
    sizes.push_back(item.length < 0 ? available : std::min(item.length, available));
  }
  return sizes;
}

// Copies the items into `out` (at most `length` bytes); the count or a negative error.
int64_t CopyItems(const BlobData& data, const std::vector<uint64_t>& sizes,
                  const BlobFileSource& file_system, char* out, uint64_t length) {
  uint64_t written = 0;
  for (size_t i = 0; i < data.items.size() && written < length; ++i) {
    const BlobItem& item = data.items[i];
    // With items of 5 and 8 bytes and a length of 10, the counts are 5 and then 5, which keeps the
    // copy inside the buffer.
    uint64_t count = std::min<uint64_t>(sizes[i], length - written);
    if (item.kind == BlobItem::Kind::kBytes) {
      std::copy_n(item.bytes.data(), count, out + written);
      written += count;
      continue;
    }
    int64_t read = file_system.ReadRange(item.path, item.offset, count, out + written);
    if (read < 0) return read;
    written += static_cast<uint64_t>(read);
    // A file that shrank ends the blob early: the bytes read so far stand.
    if (static_cast<uint64_t>(read) < count) break;
  }
  return static_cast<int64_t>(written);
}

}  // namespace

void BlobStore::RegisterBlob(const std::string& id, std::vector<BlobItem> items) {
  auto data = std::make_shared<BlobData>();
  data->items = std::move(items);
  std::lock_guard<std::mutex> hold(lock_);
  // Replacing an id only swaps the table's pointer; handles taken earlier go on using the old
  // blob.
  blobs_[id] = std::move(data);
}

bool BlobStore::UnregisterBlob(const std::string& id) {
  std::lock_guard<std::mutex> hold(lock_);
  return blobs_.erase(id) != 0;
}

std::unique_ptr<BlobHandle> BlobStore::GetBlobHandle(const std::string& id) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = blobs_.find(id);
  if (found == blobs_.end()) return nullptr;
  return std::make_unique<BlobHandle>(found->second);
}

int64_t BlobFileSource::FileSize(const std::string& path) const {
  struct stat info;
  // A directory or other non-regular file is reported as not found, just like a missing one.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kNetFileNotFound;
  return static_cast<int64_t>(info.st_size);
}

int64_t BlobFileSource::ReadRange(const std::string& path, uint64_t offset, uint64_t length,
                                  char* out) const {
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return kNetFileNotFound;
  uint64_t done = 0;
  // pread may deliver fewer bytes than asked, so the loop goes on until the range is full or the
  // file ends. In the second case the count is short, which CopyItems takes as the end of the
  // blob.
  while (done < length) {
    ssize_t n = pread(file, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      close(file);
      return kNetFailed;
    }
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  close(file);
  return static_cast<int64_t>(done);
}

BlobReader::BlobReader(std::unique_ptr<BlobHandle> handle, base::RefPtr<BlobFileSource> file_system,
                       base::RefPtr<base::TaskRunner> file_runner)
    : handle_(std::move(handle)),
      file_system_(std::move(file_system)),
      file_runner_(std::move(file_runner)) {}

BlobReader::~BlobReader() = default;

bool BlobReader::HasFileItems() const {
  for (const BlobItem& item : handle_->data().items) {
    if (item.kind == BlobItem::Kind::kFile) return true;
  }
  return false;
}

int BlobReader::ApplySizes(const std::vector<int64_t>& sizes) {
  // A failed measurement arrives as a single value. With three items the count test catches it;
  // with one item the counts agree, and the sign test in the loop catches it instead.
  if (sizes.size() != handle_->data().items.size()) {
    net_error_ = sizes.empty() ? kNetFailed : static_cast<int>(sizes[0]);
    return net_error_;
  }
  item_sizes_.clear();
  total_size_ = 0;
  for (int64_t size : sizes) {
    if (size < 0) {
      net_error_ = static_cast<int>(size);
      return net_error_;
    }
    item_sizes_.push_back(static_cast<uint64_t>(size));
    total_size_ += static_cast<uint64_t>(size);
  }
  return kNetOk;
}

BlobReader::Status BlobReader::CalculateSize(base::Callback<void(int)> done) {
  if (!HasFileItems()) {
    // In-memory items can't fail to measure, so the result is ready here and the callback is not
    // run.
    ApplySizes(MeasureItems(handle_->data(), *file_system_));
    return kDone;
  }
  // The task gets its own references to the data and the file source and never touches the reader,
  // which may be destroyed while the file work runs.
  std::shared_ptr<const BlobData> data = handle_->shared_data();
  base::RefPtr<BlobFileSource> file_system = file_system_;
  // Must be taken here, on the calling thread; inside the task the current runner would no longer
  // be the caller's.
  base::RefPtr<base::TaskRunner> origin = base::GetCurrentTaskRunner();
  base::Callback<void(std::vector<int64_t>)> reply =
      base::BindOnce(&BlobReader::OnSizes, weak_links_.GetWeakLink(), std::move(done));
  bool posted = file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<const BlobData> data, base::RefPtr<BlobFileSource> file_system,
             base::RefPtr<base::TaskRunner> origin,
             base::Callback<void(std::vector<int64_t>)> reply) {
            std::vector<int64_t> sizes = MeasureItems(*data, *file_system);
            origin->PostTask(
                KILN_FROM_HERE,
                base::BindOnce([](base::Callback<void(std::vector<int64_t>)> reply,
                                  std::vector<int64_t> sizes) { reply.RunOnce(std::move(sizes)); },
                               std::move(reply), std::move(sizes)));
          },
          std::move(data), std::move(file_system), std::move(origin), std::move(reply)));
  if (!posted) {
    net_error_ = kNetFailed;
    return kFailed;
  }
  return kIoPending;
}

void BlobReader::OnSizes(base::Callback<void(int)> done, std::vector<int64_t> sizes) {
  done.RunOnce(ApplySizes(sizes));
}

BlobReader::Status BlobReader::Read(base::RefPtr<ByteBlock> buffer, size_t length, int* bytes_read,
                                    base::Callback<void(int)> done) {
  // Refuses to read after an earlier error or before the sizes are in, since CopyItems indexes the
  // sizes by item. A blob of two items with no sizes yet fails with kNetFailed.
  if (net_error_ != kNetOk || item_sizes_.size() != handle_->data().items.size()) {
    if (net_error_ == kNetOk) net_error_ = kNetFailed;
    return kFailed;
  }
  // Clamped to the buffer first, so an oversized request is shortened, and only a buffer that is
  // itself larger than INT32_MAX can lead to the argument error.
  length = std::min(length, buffer->size());
  // Counts travel as int.
  if (length > static_cast<size_t>(INT32_MAX)) {
    net_error_ = kNetInvalidArgument;
    return kFailed;
  }
  if (!HasFileItems()) {
    *bytes_read = static_cast<int>(
        CopyItems(handle_->data(), item_sizes_, *file_system_, buffer->data(), length));
    return kDone;
  }
  std::shared_ptr<const BlobData> data = handle_->shared_data();
  base::RefPtr<base::TaskRunner> origin = base::GetCurrentTaskRunner();
  base::Callback<void(int)> reply =
      base::BindOnce(&BlobReader::OnRead, weak_links_.GetWeakLink(), std::move(done));
  bool posted = file_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<const BlobData> data, std::vector<uint64_t> sizes,
             base::RefPtr<BlobFileSource> file_system, base::RefPtr<ByteBlock> buffer,
             size_t length, base::RefPtr<base::TaskRunner> origin,
             base::Callback<void(int)> reply) {
            int64_t result = CopyItems(*data, sizes, *file_system, buffer->data(), length);
            origin->PostTask(KILN_FROM_HERE,
                             base::BindOnce([](base::Callback<void(int)> reply,
                                               int result) { reply.RunOnce(result); },
                                            std::move(reply), static_cast<int>(result)));
          },
          std::move(data), item_sizes_, file_system_, std::move(buffer), length, std::move(origin),
          std::move(reply)));
  // Failure is told by the return value and net_error() alone; the completion is not run.
  if (!posted) {
    net_error_ = kNetFailed;
    return kFailed;
  }
  return kIoPending;
}

void BlobReader::OnRead(base::Callback<void(int)> done, int result) {
  // The error is kept, so later calls to Read on this reader fail at once.
  if (result < 0) net_error_ = result;
  done.RunOnce(result);
}

}  // namespace runtime_base
