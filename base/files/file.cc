/*
 * Opens a path as one Linux descriptor and runs the reads, writes, seeks, locks and status calls
 * on it, each between a start and a finish report to the installed tracer. OpenPath turns the open
 * flags into open(2) flags and stores the descriptor in handle_, from where the other operations
 * take it through Descriptor(). Their failures come back as return values, while error_ and
 * created_ keep the outcome of opening. The constructors register trace_id_ before any operation
 * uses it, and the destructor closes the file before the tracer forgets that id.
 */
#include "base/files/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files/file_tracer.h"
#include "base/files/internal/posix_file_times.h"

namespace base {

namespace {

// The names File hands to the tracer, one per operation.
constexpr char kOperationInitialize[] = "Initialize";
constexpr char kOperationClose[] = "Close";
constexpr char kOperationSeek[] = "Seek";
constexpr char kOperationReadAtOffset[] = "ReadAtOffset";
constexpr char kOperationReadSequential[] = "ReadSequential";
constexpr char kOperationWriteAtOffset[] = "WriteAtOffset";
constexpr char kOperationWriteSequential[] = "WriteSequential";
constexpr char kOperationGetLength[] = "GetLength";
constexpr char kOperationSetLength[] = "SetLength";
constexpr char kOperationSetTimes[] = "SetTimes";
constexpr char kOperationGetInfo[] = "GetInfo";
constexpr char kOperationLock[] = "Lock";
constexpr char kOperationUnlock[] = "Unlock";
constexpr char kOperationFlush[] = "Flush";
constexpr char kOperationDuplicate[] = "Duplicate";

// The five disposition bits, together 0x1F. Flags with none of them end OpenWithSystemCall before
// any system call.
constexpr uint32_t kDispositionFlags = FileFlagOpenExisting | FileFlagCreateNew |
                                       FileFlagOpenAlways | FileFlagCreateAlways |
                                       FileFlagTruncateExisting;

bool TracerIsActive() {
  FileTracer* tracer = GetFileTracer();
  return tracer != nullptr && tracer->IsActive();
}

int Descriptor(const File& file) { return static_cast<int>(file.SystemHandle()); }

}  // namespace

// Brackets one operation on an open file for the installed tracer.
class ScopedFileOperation {
 public:
  ScopedFileOperation(File* file, const char* operation, int64_t size)
      : file_(file), operation_(operation) {
    FileTracer* tracer = GetFileTracer();
    if (tracer == nullptr || !tracer->IsActive()) return;
    // Remembers that the start was reported, so a tracer that becomes active halfway through an
    // operation gets no finish without a start.
    started_ = true;
    tracer->OperationStarted(operation, &file->trace_id_, &file->path_, size);
  }
  ~ScopedFileOperation() {
    // Looked up again because the tracer may have been removed since the start. This runs after
    // the operation has worked out its return value, so a tracer that changes errno cannot change
    // the error code given.
    FileTracer* tracer = GetFileTracer();
    if (started_ && tracer != nullptr) tracer->OperationFinished(operation_, &file_->trace_id_);
  }
  ScopedFileOperation(const ScopedFileOperation&) = delete;
  ScopedFileOperation& operator=(const ScopedFileOperation&) = delete;

 private:
  File* file_;
  const char* operation_;
  bool started_ = false;
};

File::File() : error_(FileErrorGeneric) { RegisterWithTracer(); }

File::File(const FilePath& path, uint32_t flags) {
  RegisterWithTracer();
  OpenPath(path, flags);
}

File::File(intptr_t system_handle) {
  RegisterWithTracer();
  handle_.Set(system_handle);
}

File::File(FileError error) : error_(error) { RegisterWithTracer(); }

// Moves the descriptor only, so that one File alone closes it. The new File registers a trace id
// of its own, and the source keeps its id, path and error.
File::File(File&& other)
    : path_(other.path_), error_(other.error_), created_(other.created_), async_(other.async_) {
  RegisterWithTracer();
  handle_.Set(other.handle_.Release());
}

File& File::operator=(File&& other) {
  // Without this check a self-assignment would close the very descriptor it has to keep.
  if (this == &other) return *this;
  // Comes before path_ is replaced, so the close is traced under the path of the file being
  // closed. trace_id_ is not assigned: it belongs to this object, not to the open file.
  Close();
  handle_.Set(other.handle_.Release());
  path_ = other.path_;
  error_ = other.error_;
  created_ = other.created_;
  async_ = other.async_;
  return *this;
}

File::~File() {
  // The close is reported under trace_id_, so it has to come before ForgetFile.
  Close();
  if (FileTracer* tracer = GetFileTracer()) tracer->ForgetFile(&trace_id_);
}

void File::RegisterWithTracer() {
  if (FileTracer* tracer = GetFileTracer()) tracer->RegisterFile(&trace_id_);
}

void File::OpenPath(const FilePath& path, uint32_t flags) {
  if (path.ReferencesParent()) {
    error_ = FileErrorDenied;
    return;
  }
  // Must be set before the operation below is built, because its constructor hands path_ to the
  // tracer.
  if (TracerIsActive()) path_ = path.Text();
  ScopedFileOperation operation(this, kOperationInitialize, 0);
  OpenWithSystemCall(path, flags);
}

// Translates the flags, opens the file, then applies what open(2) cannot express. handle_ is set
// only after every check has passed, so a failure on the way sets error_ and leaves handle_ alone.
void File::OpenWithSystemCall(const FilePath& path, uint32_t flags) {
  if ((flags & kDispositionFlags) == 0) return;

  const bool read = (flags & FileFlagReadAccess) != 0;
  // Append access counts as writing: with read access it gives O_RDWR | O_APPEND, alone O_WRONLY |
  // O_APPEND. With neither read nor write access the file is opened O_RDONLY, since open(2) needs
  // some access mode.
  const bool write = (flags & (FileFlagWriteAccess | FileFlagAppendAccess)) != 0;
  int open_flags = O_CLOEXEC;
  if (read && write) {
    open_flags |= O_RDWR;
  } else if (write) {
    open_flags |= O_WRONLY;
  } else {
    open_flags |= O_RDONLY;
  }
  if ((flags & FileFlagAppendAccess) != 0) open_flags |= O_APPEND;

  // The highest disposition flag wins.
  bool created = false;
  bool detect_creation = false;
  // Tested from the highest bit down: OpenAlways with CreateNew (0x6) takes the OpenAlways branch.
  // TruncateExisting adds no O_CREAT, so a missing file fails with FileErrorMissing. OpenExisting
  // needs no branch, as it adds no flag.
  if ((flags & FileFlagTruncateExisting) != 0) {
    open_flags |= O_TRUNC;
  } else if ((flags & FileFlagCreateAlways) != 0) {
    open_flags |= O_CREAT | O_TRUNC;
    created = true;
  } else if ((flags & FileFlagOpenAlways) != 0) {
    detect_creation = true;
  } else if ((flags & FileFlagCreateNew) != 0) {
    open_flags |= O_CREAT | O_EXCL;
    created = true;
  }

  const std::string native_path = path.ToUtf8Text();
  constexpr mode_t kMode = 0666;  // narrowed by the umask
  int descriptor = -1;
  if (detect_creation) {
    // Creation is what an exclusive create reports; a file that appears or goes away in between
    // sends the loop round again.
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
      descriptor = open(native_path.c_str(), open_flags | O_CREAT | O_EXCL, kMode);
      if (descriptor >= 0) {
        created = true;
        break;
      }
      // EEXIST means something already has the name, so the plain open below is tried. Any other
      // error is final and stays in errno for the mapping after the loop.
      if (errno != EEXIST) break;
      descriptor = open(native_path.c_str(), open_flags);
      // ENOENT here means the name went away after the exclusive create saw it, so creating is
      // tried again. A symbolic link to a missing target gives EEXIST and then ENOENT every time;
      // the limit of 16 attempts ends that case.
      if (descriptor < 0 && errno != ENOENT) break;
    }
  } else {
    descriptor = open(native_path.c_str(), open_flags, kMode);
  }
  if (descriptor < 0) {
    // errno is read before any other call can overwrite it.
    error_ = FileErrorFromSystem(errno);
    return;
  }

  struct stat status;
  // open(2) accepts a directory for reading, so the refusal has to be made here. Asking the
  // descriptor rather than the path makes the answer hold for what was really opened. handle_ does
  // not own the descriptor yet, hence the direct close.
  if ((flags & FileFlagBackupSemantics) == 0 && fstat(descriptor, &status) == 0 &&
      S_ISDIR(status.st_mode)) {
    close(descriptor);
    error_ = FileErrorDenied;
    return;
  }
  // Comes after the directory check, so a refused open removes nothing.
  if ((flags & FileFlagDeleteOnClose) != 0) unlink(native_path.c_str());
  if ((flags & FileFlagSequentialScan) != 0) {
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  }

  handle_.Set(descriptor);
  error_ = FileErrorNone;
  async_ = (flags & FileFlagOverlapped) != 0;
  created_ = created;
}

bool File::HasHandle() const {
  // Both 0 and -1 stand for no file, so Close() does nothing for either.
  intptr_t handle = handle_.Get();
  return handle != 0 && handle != -1;
}

intptr_t File::SystemHandle() const { return handle_.Get(); }

intptr_t File::TakeHandle() { return handle_.Release(); }

void File::Close() {
  if (!HasHandle()) return;
  ScopedFileOperation operation(this, kOperationClose, 0);
  handle_.Close();
}

int64_t File::MovePosition(int whence, int64_t offset) {
  ScopedFileOperation operation(this, kOperationSeek, offset);
  // The public whence values 0, 1 and 2 go to lseek unchanged, which is right only while these
  // constants match.
  static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);
  off_t position = lseek(Descriptor(*this), static_cast<off_t>(offset), whence);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int File::ReadAtOffset(int64_t offset, char* buffer, int size) {
  if (size < 0) return -1;
  ScopedFileOperation operation(this, kOperationReadAtOffset, size);
  ssize_t got;
  // A signal can interrupt the call before any byte is moved; only that case is retried. A short
  // count is returned as it is, so a caller that needs the whole range must loop. The file
  // position does not move.
  do {
    got = pread(Descriptor(*this), buffer, static_cast<size_t>(size), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<int>(got);
}

int File::ReadAtOffsetOnce(int64_t offset, char* buffer, int size) {
  return ReadAtOffset(offset, buffer, size);
}

int File::ReadSequential(char* buffer, int size) {
  if (size < 0) return -1;
  ScopedFileOperation operation(this, kOperationReadSequential, size);
  ssize_t got;
  do {
    got = read(Descriptor(*this), buffer, static_cast<size_t>(size));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<int>(got);
}

int File::ReadSequentialOnce(char* buffer, int size) { return ReadSequential(buffer, size); }

// Leaves the file position alone. On Linux, a descriptor opened with O_APPEND writes at the end of
// the file whatever the offset says.
int File::WriteAtOffset(int64_t offset, const char* data, int size) {
  if (size < 0) return -1;
  ScopedFileOperation operation(this, kOperationWriteAtOffset, size);
  ssize_t written;
  do {
    written =
        pwrite(Descriptor(*this), data, static_cast<size_t>(size), static_cast<off_t>(offset));
  } while (written < 0 && errno == EINTR);
  return written < 0 ? -1 : static_cast<int>(written);
}

int File::WriteSequential(const char* data, int size) {
  if (size < 0) return -1;
  ScopedFileOperation operation(this, kOperationWriteSequential, size);
  ssize_t written;
  do {
    written = write(Descriptor(*this), data, static_cast<size_t>(size));
  } while (written < 0 && errno == EINTR);
  // The count may be less than size: if the disk fills after 4096 of 8192 bytes, the result is
  // 4096, not -1.
  return written < 0 ? -1 : static_cast<int>(written);
}

int64_t File::GetLength() {
  ScopedFileOperation operation(this, kOperationGetLength, 0);
  struct stat status;
  if (fstat(Descriptor(*this), &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

bool File::Resize(int64_t length) {
  ScopedFileOperation operation(this, kOperationSetLength, length);
  const int descriptor = Descriptor(*this);
  off_t saved = lseek(descriptor, 0, SEEK_CUR);
  if (saved < 0) return false;
  // Seeking first makes an unseekable file or a negative length fail before the file is changed.
  if (lseek(descriptor, static_cast<off_t>(length), SEEK_SET) < 0) return false;
  if (ftruncate(descriptor, static_cast<off_t>(length)) != 0) return false;
  // Puts the position back even when it is now past the end: at position 10, cutting the file to 4
  // bytes leaves it at 10, and the next sequential read gives 0.
  return lseek(descriptor, saved, SEEK_SET) >= 0;
}

bool File::StampTimes(WallTime last_accessed, WallTime last_modified) {
  ScopedFileOperation operation(this, kOperationSetTimes, 0);
  // futimens takes the access time first and the modification time second.
  struct timespec times[2] = {internal::FileTimestampOf(last_accessed),
                              internal::FileTimestampOf(last_modified)};
  return futimens(Descriptor(*this), times) == 0;
}

bool File::QueryStatus(FileStatus* status) {
  ScopedFileOperation operation(this, kOperationGetInfo, 0);
  return internal::QueryDescriptorStatus(Descriptor(*this), status);
}

// flock ties the lock to the open file, not to the descriptor, so a File from CloneHandle() shares
// the lock and unlocking through either one releases it.
FileError File::LockWhole() {
  ScopedFileOperation operation(this, kOperationLock, 0);
  if (flock(Descriptor(*this), LOCK_EX | LOCK_NB) != 0) return FileErrorFromSystem(errno);
  return FileErrorNone;
}

FileError File::UnlockWhole() {
  ScopedFileOperation operation(this, kOperationUnlock, 0);
  if (flock(Descriptor(*this), LOCK_UN) != 0) return FileErrorFromSystem(errno);
  return FileErrorNone;
}

bool File::FlushToDisk() {
  ScopedFileOperation operation(this, kOperationFlush, 0);
  return fsync(Descriptor(*this)) == 0;
}

File File::CloneHandle() {
  if (!HasHandle()) return File(FileErrorGeneric);
  ScopedFileOperation operation(this, kOperationDuplicate, 0);
  // Never below 3: descriptors 0 to 2 stay the standard streams.
  int duplicate = fcntl(Descriptor(*this), F_DUPFD_CLOEXEC, 3);
  if (duplicate < 0) return File(FileErrorFromSystem(errno));
  // The duplicate refers to the same open file, so both Files share one position: a sequential
  // read through one moves the other. Each still closes its own descriptor. This constructor
  // leaves error() at FileErrorNone.
  File clone(static_cast<intptr_t>(duplicate));
  clone.async_ = async_;
  return clone;
}

}  // namespace base
