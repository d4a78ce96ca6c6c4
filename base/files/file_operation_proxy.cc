#include "base/files/file_operation_proxy.h"

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/tasks/post_task_with_reply.h"

namespace base {

namespace {

constexpr char kFileName[] = "base/files/file_operation_proxy.cc";

CodeLocation Here(const char* function, int32_t line) {
  return CodeLocation(function, kFileName, line, nullptr);
}

void CloseFile(File file) { file.Close(); }

// Hands `file` to `runner` to be closed there. Should the task never run, its release closes the
// file wherever that happens.
void CloseOnRunner(TaskRunner* runner, File file, int32_t line) {
  runner->PostTask(Here("CloseOnRunner", line), BindOnce(&CloseFile, std::move(file)));
}

}  // namespace

// The state of one operation: made on the caller's sequence, used on the runner, destroyed after
// the reply.
struct FileOperationRecord {
  FileOperationRecord(FileOperationProxy* proxy, bool take_file)
      : runner(proxy->runner_), proxy(proxy->weak_links_.GetWeakLink(proxy)) {
    if (take_file) file = std::move(proxy->file_);
  }

  // On the caller's sequence, before the caller's callback: the file goes back to the proxy, or
  // to the runner to be closed when the proxy is gone.
  void Finish() {
    if (FileOperationProxy* owner = proxy.get()) {
      // Note: a reply without a file (its operation was started while another was in flight)
      // never replaces the file another reply brought back; the replaced file would otherwise be
      // closed here, on the caller's sequence, and lost to the proxy.
      if (file.HasHandle() || !owner->file_.HasHandle()) owner->file_ = std::move(file);
      return;
    }
    if (file.HasHandle()) CloseOnRunner(runner.get(), std::move(file), 40);
  }

  File file;
  FileError error = FileErrorGeneric;
  RefPtr<TaskRunner> runner;
  WeakLink<FileOperationProxy> proxy;
  FilePath path;
  std::unique_ptr<char[]> buffer;
  int bytes_read = 0;
};

namespace {

using Record = std::unique_ptr<FileOperationRecord>;

void ReplyStatus(Record record, FileOperationProxy::StatusCallback callback) {
  record->Finish();
  callback.RunOnce(record->error);
}

void ReplyTemporary(Record record, FileOperationProxy::TemporaryCallback callback) {
  record->Finish();
  callback.RunOnce(record->error, record->path);
}

void ReplyRead(Record record, FileOperationProxy::ReadCallback callback) {
  record->Finish();
  callback.RunOnce(record->error, record->buffer.get(), record->bytes_read);
}

FileError StatusOf(const File& file) { return file.HasHandle() ? FileErrorNone : file.error(); }

void OpenWork(FileOperationRecord* record, FilePath path, uint32_t flags) {
  record->file.OpenPath(path, flags);
  record->error = StatusOf(record->file);
}

void TemporaryWork(FileOperationRecord* record, uint32_t extra_flags) {
  FilePath path;
  if (!MakeTempFile(&path)) return;  // the error stays generic
  record->file.OpenPath(
      path, extra_flags | FileFlagCreateAlways | FileFlagWriteAccess | FileFlagTemporaryAttribute);
  record->error = StatusOf(record->file);
  if (record->error == FileErrorNone) {
    record->path = path;
  } else {
    DeletePath(path, /*recursive=*/false);
  }
}

void CloseWork(FileOperationRecord* record) {
  record->file.Close();
  record->error = FileErrorNone;
}

// Note: File's operations on a file without a handle would act on descriptor 0; work on no file
// fails here instead, as the proxy promises.
void ReadWork(FileOperationRecord* record, int64_t offset) {
  if (!record->file.HasHandle()) {
    record->bytes_read = -1;
    return;
  }
  record->buffer = std::make_unique<char[]>(FileOperationProxy::kReadBufferSize);
  record->bytes_read =
      record->file.ReadAtOffset(offset, record->buffer.get(), FileOperationProxy::kReadBufferSize);
  record->error = record->bytes_read < 0 ? FileErrorGeneric : FileErrorNone;
}

void SetTimesWork(FileOperationRecord* record, WallTime last_access, WallTime last_write) {
  if (!record->file.HasHandle()) return;
  record->error =
      record->file.StampTimes(last_access, last_write) ? FileErrorNone : FileErrorGeneric;
}

void SetLengthWork(FileOperationRecord* record, int64_t length) {
  if (!record->file.HasHandle()) return;
  record->error = record->file.Resize(length) ? FileErrorNone : FileErrorGeneric;
}

void FlushWork(FileOperationRecord* record) {
  if (!record->file.HasHandle()) return;
  record->error = record->file.FlushToDisk() ? FileErrorNone : FileErrorGeneric;
}

template <typename Work, typename Reply, typename Completion, typename... Args>
bool PostOperation(FileOperationProxy* proxy, TaskRunner* runner, bool take_file,
                   const CodeLocation& location, Work work, Reply reply, Completion callback,
                   Args... args) {
  auto record = std::make_unique<FileOperationRecord>(proxy, take_file);
  FileOperationRecord* raw = record.get();
  return PostTaskWithReply(runner, location, BindOnce(work, raw, std::move(args)...),
                           BindOnce(reply, std::move(record), std::move(callback)));
}

}  // namespace

FileOperationProxy::FileOperationProxy(RefPtr<TaskRunner> runner) : runner_(std::move(runner)) {}

FileOperationProxy::~FileOperationProxy() {
  if (file_.HasHandle()) CloseOnRunner(runner_.get(), std::move(file_), 239);
  weak_links_.Invalidate();
}

bool FileOperationProxy::CreateOrOpen(const FilePath& path, uint32_t flags,
                                      StatusCallback callback) {
  return PostOperation(this, runner_.get(), false, Here("CreateOrOpen", 248), &OpenWork,
                       &ReplyStatus, std::move(callback), path, flags);
}

bool FileOperationProxy::CreateTemporary(uint32_t extra_flags, TemporaryCallback callback) {
  return PostOperation(this, runner_.get(), false, Here("CreateTemporary", 259), &TemporaryWork,
                       &ReplyTemporary, std::move(callback), extra_flags);
}

bool FileOperationProxy::Close(StatusCallback callback) {
  return PostOperation(this, runner_.get(), true, Here("Close", 290), &CloseWork, &ReplyStatus,
                       std::move(callback));
}

bool FileOperationProxy::Read(int64_t offset, ReadCallback callback) {
  return PostOperation(this, runner_.get(), true, Here("Read", 311), &ReadWork, &ReplyRead,
                       std::move(callback), offset);
}

bool FileOperationProxy::SetTimes(WallTime last_access, WallTime last_write,
                                  StatusCallback callback) {
  return PostOperation(this, runner_.get(), true, Here("SetTimes", 336), &SetTimesWork,
                       &ReplyStatus, std::move(callback), last_access, last_write);
}

bool FileOperationProxy::SetLength(int64_t length, StatusCallback callback) {
  return PostOperation(this, runner_.get(), true, Here("SetLength", 346), &SetLengthWork,
                       &ReplyStatus, std::move(callback), length);
}

bool FileOperationProxy::Flush(StatusCallback callback) {
  return PostOperation(this, runner_.get(), true, Here("Flush", 355), &FlushWork, &ReplyStatus,
                       std::move(callback));
}

}  // namespace base
