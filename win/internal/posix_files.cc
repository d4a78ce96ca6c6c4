#include "win/internal/posix_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/path/file_path.h"

namespace win::internal {

namespace {

constexpr std::size_t kReadBlockSize = 65536;
constexpr char kTemporaryFileName[] = "XXXXXX.tmp";
constexpr int kTemporarySuffixLength = 4;  // ".tmp", kept after the random part
constexpr mode_t kDirectoryMode = 0777;    // narrowed by the umask

// A directory, or a link to one.
bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Writes every byte, going on after short writes and interruptions.
bool WriteAll(int descriptor, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(descriptor, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Removes the file while keeping the errno of the failure that made it unwanted.
void RemoveKeepingError(const std::string& path) {
  const int error = errno;
  unlink(path.c_str());
  errno = error;
}

bool CreateDirectoryTreeAt(const base::FilePath& path) {
  const std::string native = path.ToUtf8Text();
  struct stat status;
  if (lstat(native.c_str(), &status) == 0) {
    if (IsDirectory(native)) return true;
    errno = ENOTDIR;
    return false;
  }
  const base::FilePath parent = path.Parent();
  if (parent == path) {
    errno = ENOENT;
    return false;
  }
  if (!CreateDirectoryTreeAt(parent)) return false;
  if (mkdir(native.c_str(), kDirectoryMode) == 0) return true;
  const int error = errno;
  // Someone else made it between the check and the creation.
  if (error == EEXIST && IsDirectory(native)) return true;
  errno = error;
  return false;
}

}  // namespace

bool ReadWholeFileUpTo(const std::string& path, std::string* contents, std::size_t maximum_size) {
  contents->clear();
  if (base::FilePath::FromUtf8Text(path).ReferencesParent()) return false;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const std::unique_ptr<char[]> block(new char[kReadBlockSize]);
  char* const buffer = block.get();
  bool read_cleanly = true;
  while (true) {
    const ssize_t got = read(descriptor, buffer, kReadBlockSize);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      read_cleanly = got == 0;
      break;
    }
    const std::size_t room = maximum_size - contents->size();
    if (static_cast<std::size_t>(got) > room) {
      contents->append(buffer, room);
      read_cleanly = false;
      break;
    }
    contents->append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return read_cleanly;
}

bool WriteFileAtomically(const std::string& path, std::string_view data) {
  // The temporary file lives beside the target, so that the rename stays on one file system.
  std::string temporary = base::FilePath::FromUtf8Text(path).Parent().ToUtf8Text();
  if (temporary.empty() || temporary.back() != '/') temporary.push_back('/');
  temporary += kTemporaryFileName;
  // Created exclusively with mode 0600 under a new name.
  const int descriptor = mkostemps(temporary.data(), kTemporarySuffixLength, O_CLOEXEC);
  if (descriptor < 0) return false;
  // A replaced file keeps its permission bits; a new one stays 0600.
  struct stat target;
  if (stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
    fchmod(descriptor, target.st_mode & 07777);
  }
  const bool flushed = WriteAll(descriptor, data) && fsync(descriptor) == 0;
  const bool closed = close(descriptor) == 0;
  if (!flushed || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    RemoveKeepingError(temporary);
    return false;
  }
  return true;
}

bool CreateDirectoryTree(const std::string& path) {
  return CreateDirectoryTreeAt(base::FilePath::FromUtf8Text(path));
}

}  // namespace win::internal
