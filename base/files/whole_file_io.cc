#include "base/files/whole_file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/callback/code_location.h"
#include "base/files/file_system_queries.h"
#include "base/process/handle_tracker.h"
#include "base/process/logging.h"
#include "base/process/verbose_logging.h"

namespace base {

namespace {

// The C library's mode character for a descriptor closed on exec.
constexpr char kNoInheritModeCharacter = 'e';
// Read bytes as they are.
constexpr char kReadWholeMode[] = "rb";
constexpr size_t kReadBlockSize = 65536;

// Holds a raw descriptor for the length of one function, reported to the handle tracker.
class TrackedDescriptor {
 public:
  explicit TrackedDescriptor(int descriptor) : descriptor_(descriptor) {
    if (descriptor_ < 0) return;
    int saved_errno = errno;
    GetHandleTracker()->StartTracking(descriptor_, this, __builtin_return_address(0),
                                      GetCallerAddress());
    errno = saved_errno;
  }
  ~TrackedDescriptor() {
    if (descriptor_ < 0) return;
    int saved_errno = errno;
    HandleTracker* tracker = GetHandleTracker();
    tracker->StopTracking(descriptor_, this, __builtin_return_address(0), GetCallerAddress());
    tracker->CloseHandle(descriptor_);
    errno = saved_errno;
  }
  TrackedDescriptor(const TrackedDescriptor&) = delete;
  TrackedDescriptor& operator=(const TrackedDescriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Logs, at verbose level 1 with the system error, that appending to `path` failed: `written` is
// -1 when opening or writing failed, else the short count written of `wanted`.
void LogAppendFailure(const FilePath& path, int written, int wanted) {
  const uint32_t error = GetLastSystemErrorCode();
  if (!KILN_VLOG_IS_ON(1)) return;
  SystemErrorLogMessage message(__FILE__, __LINE__, -1, error);
  message.stream() << "Appending to ";
  const std::u16string text = path.Text();
  WriteWideStringToStream(message.stream(), text.c_str());
  if (written < 0) {
    message.stream() << " failed";
  } else {
    message.stream() << " wrote " << written << " of " << wanted << " bytes";
  }
}

}  // namespace

namespace internal {

std::string NoInheritMode(const char* mode) {
  std::string result(mode);
  std::string::size_type comma = result.find(',');
  result.insert(comma == std::string::npos ? result.size() : comma, 1, kNoInheritModeCharacter);
  return result;
}

}  // namespace internal

bool StampPathTimes(const FilePath& path, WallTime last_accessed, WallTime last_modified) {
  uint32_t flags = FileFlagOpenExisting | FileFlagWriteAttributesAccess;
  if (IsExistingDirectory(path)) flags |= FileFlagBackupSemantics;
  File file(path, flags);
  if (!file.HasHandle()) return false;
  return file.StampTimes(last_accessed, last_modified);
}

FILE* OpenFile(const FilePath& path, const char* mode) {
  return fopen(path.ToUtf8Text().c_str(), internal::NoInheritMode(mode).c_str());
}

bool CloseFile(FILE* stream) { return stream == nullptr || fclose(stream) == 0; }

FILE* FileToStream(File file, const char* mode) {
  if (!file.HasHandle()) return nullptr;
  int descriptor = static_cast<int>(file.TakeHandle());
  FILE* stream = fdopen(descriptor, mode);
  if (stream == nullptr) close(descriptor);
  return stream;
}

bool ReadWholeFile(const FilePath& path, std::string* contents) {
  return ReadWholeFileUpTo(path, contents, static_cast<size_t>(-1));
}

namespace {

// Reads `stream` to its end into `contents` (may be null), keeping at most `maximum_size` bytes,
// then closes it; false when the stream is longer or a read failed.
bool ReadStreamUpTo(FILE* stream, std::string* contents, size_t maximum_size) {
  std::unique_ptr<char[]> buffer(new char[kReadBlockSize]);
  size_t total = 0;
  bool within_limit = true;
  for (;;) {
    size_t got = fread(buffer.get(), 1, kReadBlockSize, stream);
    if (got == 0) break;
    if (contents != nullptr) {
      size_t room = total < maximum_size ? maximum_size - total : 0;
      contents->append(buffer.get(), got < room ? got : room);
    }
    total += got;
    if (total > maximum_size || total < got) {
      within_limit = false;
      break;
    }
  }
  bool read_cleanly = within_limit && ferror(stream) == 0;
  CloseFile(stream);
  return read_cleanly;
}

}  // namespace

bool ReadWholeFileUpTo(const FilePath& path, std::string* contents, size_t maximum_size) {
  if (contents != nullptr) contents->clear();
  if (path.ReferencesParent()) return false;
  FILE* stream = OpenFile(path, kReadWholeMode);
  if (stream == nullptr) return false;
  return ReadStreamUpTo(stream, contents, maximum_size);
}

File OpenRegularFileForReading(const FilePath& path) {
  if (path.ReferencesParent()) return File(FileErrorDenied);
  // Non-blocking, so that opening a named pipe does not wait for a writer; the check below then
  // refuses it before anything reads.
  const int descriptor = open(path.ToUtf8Text().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return File(FileErrorFromSystem(errno));
  File file(static_cast<intptr_t>(descriptor));
  struct stat status;
  if (fstat(descriptor, &status) != 0) return File(FileErrorFromSystem(errno));
  if (!S_ISREG(status.st_mode)) return File(FileErrorDenied);
  // Reads of a regular file never wait for a peer; the flag goes so that the descriptor reads as
  // every other file's.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return file;
}

bool ReadRegularFileUpTo(const FilePath& path, std::string* contents, size_t maximum_size) {
  if (contents != nullptr) contents->clear();
  FILE* stream = FileToStream(OpenRegularFileForReading(path), kReadWholeMode);
  if (stream == nullptr) return false;
  return ReadStreamUpTo(stream, contents, maximum_size);
}

bool ReadRegularFile(const FilePath& path, std::string* contents) {
  return ReadRegularFileUpTo(path, contents, static_cast<size_t>(-1));
}

int WriteWholeFile(const FilePath& path, const char* data, int size) {
  if (size < 0) return -1;
  TrackedDescriptor file(
      open(path.ToUtf8Text().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return -1;
  ssize_t written;
  do {
    written = write(file.get(), data, static_cast<size_t>(size));
  } while (written < 0 && errno == EINTR);
  return written == size ? size : -1;
}

bool AppendBytesToPath(const FilePath& path, const char* data, int size) {
  if (size < 0) return false;
  TrackedDescriptor file(open(path.ToUtf8Text().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (file.get() < 0) {
    LogAppendFailure(path, -1, size);
    return false;
  }
  ssize_t written;
  do {
    written = write(file.get(), data, static_cast<size_t>(size));
  } while (written < 0 && errno == EINTR);
  if (written != size) {
    LogAppendFailure(path, written < 0 ? -1 : static_cast<int>(written), size);
    return false;
  }
  return true;
}

}  // namespace base
