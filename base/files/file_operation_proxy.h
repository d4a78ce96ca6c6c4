// FileOperationProxy: owns one File that is only ever touched on a given task runner (a thread that
// may block on the disk). Each operation moves the file into a per-operation record, runs the file
// work on the runner and replies on the caller's sequence, where the file goes back to the proxy
// and the caller's callback gets the result.
//
//   base::FileOperationProxy proxy(file_runner);
//   proxy.CreateOrOpen(path, base::FileFlagOpenAlways | base::FileFlagReadAccess,
//                      base::BindOnce(&Loader::OnOpened, weak_loader));
//   ...later, after OnOpened:
//   proxy.Read(0, base::BindOnce(&Loader::OnRead, weak_loader));   // (error, data, bytes read)
//
// The proxy is used on one sequence, which must have a current ordered runner. While an operation
// is in flight the proxy holds no file; a second operation started then works on no file and
// fails on the runner. Files are closed on the runner: when the proxy is destroyed, and when a
// reply finds the proxy gone.

#ifndef BASE_FILES_FILE_OPERATION_PROXY_H_
#define BASE_FILES_FILE_OPERATION_PROXY_H_

#include <stdint.h>

#include "base/callback/callback.h"
#include "base/files/file.h"
#include "base/files/file_error.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace base {

class FileOperationProxy {
 public:
  // The size of the buffer of one read.
  static constexpr int kReadBufferSize = 10240;

  using StatusCallback = Callback<void(FileError error)>;
  using TemporaryCallback = Callback<void(FileError error, const FilePath& path)>;
  // `data` lives for the duration of the call.
  using ReadCallback = Callback<void(FileError error, const char* data, int bytes_read)>;

  explicit FileOperationProxy(RefPtr<TaskRunner> runner);
  FileOperationProxy(const FileOperationProxy&) = delete;
  FileOperationProxy& operator=(const FileOperationProxy&) = delete;
  // Closes the file on the runner; operations in flight then close theirs there too.
  ~FileOperationProxy();

  // Each gives whether the work was posted; the callback runs on this sequence once it is done.
  bool CreateOrOpen(const FilePath& path, uint32_t flags, StatusCallback callback);
  // A new temporary file, opened with `extra_flags` | create-always, write access, temporary.
  bool CreateTemporary(uint32_t extra_flags, TemporaryCallback callback);
  bool Close(StatusCallback callback);
  // Reads at most kReadBufferSize bytes at `offset`.
  bool Read(int64_t offset, ReadCallback callback);
  bool SetTimes(WallTime last_access, WallTime last_write, StatusCallback callback);
  bool SetLength(int64_t length, StatusCallback callback);
  bool Flush(StatusCallback callback);

  // Whether the proxy holds an open file.
  bool IsValid() const { return file_.HasHandle(); }
  void SetFile(File file) { file_ = std::move(file); }
  File TakeFile() { return std::move(file_); }

 private:
  friend struct FileOperationRecord;

  WeakLinkIssuer weak_links_;
  RefPtr<TaskRunner> runner_;
  File file_;
};

}  // namespace base

#endif  // BASE_FILES_FILE_OPERATION_PROXY_H_
