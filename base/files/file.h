// An owned open file with coded failures and traced operations.
//
//   base::File file(path, base::FileFlagOpenAlways | base::FileFlagReadAccess |
//                             base::FileFlagWriteAccess);
//   if (!file.HasHandle()) return base::FileErrorToString(file.error());
//   if (file.created()) file.WriteAtOffset(0, header, sizeof(header));
//   int got = file.ReadAtOffset(0, buffer, sizeof(buffer));   // 0 at the end, -1 on failure
//
// A File owns one file descriptor (through an OwnedOsHandle, so the handle tracker knows its
// owner) and closes it when destroyed. Opening reports its outcome in error() and created();
// nothing else changes them. Reads and writes give the byte count or -1; the other operations give
// false or a FileError. Every operation that touches the open file is bracketed by the installed
// FileTracer (base/files/file_tracer.h). A File is used by one thread at a time.
//
// Linux notes: the open flags map onto open(2) flags. Creation is detected with O_EXCL. The
// sharing flags (deny read, deny write, allow delete) have no counterpart and change nothing;
// delete-on-close removes the name right after opening (the data lives until the last close); a
// directory opens only with FileFlagBackupSemantics (else FileErrorDenied), as on the system the
// flags come from. Locks are whole-file advisory locks that never wait.

#ifndef BASE_FILES_FILE_H_
#define BASE_FILES_FILE_H_

#include <stdint.h>

#include <string>

#include "base/files/file_error.h"
#include "base/os/owned_os_handle.h"
#include "base/path/file_path.h"
#include "base/time/time_values.h"

namespace base {

// Open flags of File::OpenPath. Of several disposition flags (the first five) the highest wins;
// with none, nothing is opened.
enum : uint32_t {
  FileFlagOpenExisting = 0x1,
  FileFlagCreateNew = 0x2,
  FileFlagOpenAlways = 0x4,
  FileFlagCreateAlways = 0x8,
  FileFlagTruncateExisting = 0x10,
  FileFlagReadAccess = 0x20,
  FileFlagWriteAccess = 0x40,
  FileFlagAppendAccess = 0x80,  // writes go to the end; replaces write access
  FileFlagDenyRead = 0x100,
  FileFlagDenyWrite = 0x200,
  FileFlagOverlapped = 0x400,  // sets async()
  FileFlagTemporaryAttribute = 0x800,
  FileFlagHiddenAttribute = 0x1000,
  FileFlagDeleteOnClose = 0x2000,
  FileFlagWriteAttributesAccess = 0x4000,
  FileFlagAllowDelete = 0x8000,
  FileFlagBackupSemantics = 0x20000,  // allows opening a directory
  FileFlagExecuteAccess = 0x40000,
  FileFlagSequentialScan = 0x80000,
  FileFlagDeleteAccess = 0x100000,
};

struct FileStatus {
  int64_t size = 0;
  bool is_directory = false;
  bool is_symbolic_link = false;  // always false here
  WallTime last_modified;
  WallTime last_accessed;
  WallTime creation_time;
};

class File {
 public:
  // No file; error() is FileErrorGeneric.
  File();
  // Opens as OpenPath does.
  File(const FilePath& path, uint32_t flags);
  // Takes ownership of an open descriptor.
  explicit File(intptr_t system_handle);
  // No file, with the given error.
  explicit File(FileError error);
  File(File&& other);
  File& operator=(File&& other);
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Refuses a path with a parent reference (FileErrorDenied, nothing touched); otherwise opens
  // it with the flags. The outcome is in error() and created().
  void OpenPath(const FilePath& path, uint32_t flags);

  bool HasHandle() const;
  intptr_t SystemHandle() const;
  // Gives up the descriptor without closing it.
  intptr_t TakeHandle();
  void Close();

  // whence 0 from the beginning, 1 from the current position, 2 from the end; gives the new
  // position or -1.
  int64_t MovePosition(int whence, int64_t offset);
  // Bytes read, 0 at the end of the file, -1 on failure (also for a negative size). The "Once"
  // forms are for callers that want a single system read; each is one read here.
  int ReadAtOffset(int64_t offset, char* buffer, int size);
  int ReadAtOffsetOnce(int64_t offset, char* buffer, int size);
  int ReadSequential(char* buffer, int size);
  int ReadSequentialOnce(char* buffer, int size);
  // Bytes written or -1.
  int WriteAtOffset(int64_t offset, const char* data, int size);
  int WriteSequential(const char* data, int size);
  // The size or -1.
  int64_t GetLength();
  // Sets the length; the position is kept when every step succeeds.
  bool Resize(int64_t length);
  // The null time and the maximum time leave that time as it is.
  bool StampTimes(WallTime last_accessed, WallTime last_modified);
  // False, with the record untouched, on failure.
  bool QueryStatus(FileStatus* status);
  FileError LockWhole();
  FileError UnlockWhole();
  bool FlushToDisk();
  // A File owning a new descriptor for the same open file (empty path, created false).
  File CloneHandle();

  FileError error() const { return error_; }
  bool created() const { return created_; }
  bool async() const { return async_; }
  const std::u16string& traced_path() const { return path_; }

 private:
  friend class ScopedFileOperation;

  void RegisterWithTracer();
  void OpenWithSystemCall(const FilePath& path, uint32_t flags);

  OwnedOsHandle handle_;
  // Kept only for tracing: filled when the tracer was active at opening time.
  std::u16string path_;
  int32_t trace_id_ = 0;
  FileError error_ = FileErrorNone;
  bool created_ = false;
  bool async_ = false;
};

}  // namespace base

#endif  // BASE_FILES_FILE_H_
