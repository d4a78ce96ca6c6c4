#include "win/registry/internal/registry_store.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "win/internal/posix_files.h"
#include "win/problem_report.h"
#include "win/registry/registry.h"
#include "win/kernel/synch.h"

namespace win::internal {

namespace {

constexpr char kRegistryFileVariable[] = "KILN_REGISTRY_FILE";
constexpr char kRegistryFileName[] = "kiln/registry.json";
constexpr char kLockSuffix[] = ".lock";
constexpr char kCorruptSuffix[] = ".corrupt-";

std::string DirectoryOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string BaseNameOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool MakeDirectoryFor(const std::string& file) { return CreateDirectoryTree(DirectoryOf(file)); }

// The exclusive lock of the lock file beside the registry file, for one scope.
class FileLock {
 public:
  explicit FileLock(const std::string& file) {
    if (!MakeDirectoryFor(file)) return;
    descriptor_ = open((file + kLockSuffix).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor_ < 0) return;
    while (flock(descriptor_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(descriptor_);
        descriptor_ = -1;
        return;
      }
    }
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (descriptor_ >= 0) close(descriptor_);  // closing releases the lock
  }
  bool held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// Moves `from` to `name`, or to "<name>-1", "<name>-2", ... when that exists: an earlier file kept
// aside under the same name is never replaced. `moved_to` gets the name used.
bool MoveAsideUnderNewName(const std::string& from, const std::string& name,
                           std::string* moved_to) {
  constexpr int kMaxAttempts = 10000;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    *moved_to = attempt == 0 ? name : name + "-" + std::to_string(attempt);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, moved_to->c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    if (errno == EINVAL) {
      // A file system that cannot rename without replacing: a new link cannot replace either.
      if (link(from.c_str(), moved_to->c_str()) == 0) {
        unlink(from.c_str());
        return true;
      }
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool ReadDescriptor(int descriptor, std::string* text) {
  text->clear();
  char buffer[16384];
  while (true) {
    const ssize_t got = read(descriptor, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text->append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

RegistryStore* RegistryStore::Get() {
  static RegistryStore* store = new RegistryStore();  // never destroyed: any thread may use it
  return store;
}

std::string RegistryStore::FilePathLocked() const {
  if (!override_path_.empty()) return override_path_;
  if (const char* file = getenv(kRegistryFileVariable); file != nullptr && file[0] != '\0') {
    return file;
  }
  if (const char* config = getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return std::string(config) + "/" + kRegistryFileName;
  }
  const char* home = getenv("HOME");
  return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.config/" +
         kRegistryFileName;
}

std::string RegistryStore::FilePath() {
  std::lock_guard<std::mutex> hold(mutex_);
  return FilePathLocked();
}

void RegistryStore::SetFileForTesting(const std::string& path) {
  std::lock_guard<std::mutex> hold(mutex_);
  override_path_ = path;
  loaded_valid_ = false;
  for (Notification& notification : notifications_) CloseHandle(notification.event);
  notifications_.clear();
}

std::string RegistryStore::TakeCorruptionReport() {
  std::lock_guard<std::mutex> hold(mutex_);
  return std::exchange(corruption_report_, std::string());
}

RegistryStore::FileIdentity RegistryStore::IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.exists = true;
  identity.regular = S_ISREG(status.st_mode);
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.mtime_seconds = status.st_mtim.tv_sec;
  identity.mtime_nanoseconds = status.st_mtim.tv_nsec;
  identity.ctime_nanoseconds = status.st_ctim.tv_nsec;
  return identity;
}

void RegistryStore::RefreshLocked(bool holding_file_lock) {
  const std::string path = FilePathLocked();
  // Opened without blocking: a FIFO in the file's place must not stop the reader until a writer
  // comes, and nothing but a regular file is read.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  FileIdentity identity;
  struct stat status;
  if (descriptor >= 0 && fstat(descriptor, &status) == 0) identity = IdentityOf(status);
  if (loaded_valid_ && path == loaded_path_ && identity == loaded_) {
    if (descriptor >= 0) close(descriptor);
    return;
  }
  loaded_path_ = path;
  loaded_ = identity;
  loaded_valid_ = true;
  tree_ = RegistryTree();
  // No file, or something else than a regular file (a device, a FIFO, a directory): an empty
  // registry, which is never written there (see Write) and never moved aside.
  if (!identity.exists || !identity.regular) {
    if (descriptor >= 0) close(descriptor);
    return;
  }
  std::string text;
  const bool read_all = ReadDescriptor(descriptor, &text);
  close(descriptor);
  if (!read_all) {
    // Unreadable just now (not shown to be corrupt): try again at the next access.
    loaded_valid_ = false;
    return;
  }
  if (ParseRegistry(text, &tree_)) return;
  tree_ = RegistryTree();
  KeepCorruptFileAsideLocked(path, identity, holding_file_lock);
}

void RegistryStore::KeepCorruptFileAsideLocked(const std::string& path,
                                               const FileIdentity& identity,
                                               bool holding_file_lock) {
  // Under the file lock, and only when the file is still the one found corrupt: another process
  // may have kept it aside and written a good one meanwhile.
  std::unique_ptr<FileLock> lock;
  if (!holding_file_lock) {
    lock = std::make_unique<FileLock>(path);
    if (!lock->held()) {
      loaded_valid_ = false;
      return;
    }
  }
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || status.st_ino != identity.inode ||
      status.st_dev != identity.device) {
    loaded_valid_ = false;  // replaced meanwhile: read the new file next time
    return;
  }
  std::string aside;
  if (!MoveAsideUnderNewName(
          path,
          path + kCorruptSuffix + std::to_string(time(nullptr)) + "-" + std::to_string(getpid()),
          &aside)) {
    const int error = errno;
    ReportProblem("the registry file " + path + " is corrupt and cannot be moved aside", error);
    // Writes are refused while the corrupt file stays in place (see Write).
    corruption_report_ = path;
    loaded_valid_ = false;
    return;
  }
  ReportProblem("the registry file " + path + " is corrupt; kept as " + aside +
                " and started anew");
  corruption_report_ = aside;
  loaded_ = FileIdentity();  // the file is gone now
}

long RegistryStore::Read(const std::function<long(const RegistryTree&)>& reader) {
  std::lock_guard<std::mutex> hold(mutex_);
  RefreshLocked(/*holding_file_lock=*/false);
  return reader(tree_);
}

long RegistryStore::Write(const std::function<long(RegistryTree&)>& writer) {
  std::lock_guard<std::mutex> hold(mutex_);
  const std::string path = FilePathLocked();
  // Only a regular file is replaced; nothing, not even the lock file, is made beside anything
  // else.
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return kErrorCantWrite;
  long result = 0;
  {
    FileLock lock(path);
    if (!lock.held()) return kErrorCantWrite;
    RefreshLocked(/*holding_file_lock=*/true);
    // A corrupt file that could not be moved aside is never overwritten, and neither is a file
    // that is not a regular one.
    if (!loaded_valid_ || (loaded_.exists && !loaded_.regular)) return kErrorCantWrite;
    result = writer(tree_);
    if (result != 0) return result;
    if (!WriteFileAtomically(path, SerializeRegistry(tree_))) {
      loaded_valid_ = false;
      return kErrorCantWrite;
    }
    // The tree is what the file now holds; only the identity of the new file is taken, while no
    // other process can replace it.
    if (stat(path.c_str(), &status) == 0) {
      loaded_ = IdentityOf(status);
    } else {
      loaded_valid_ = false;
    }
  }
  CheckNotificationsLocked();
  return result;
}

FILETIME RegistryStore::LastWriteTime() {
  std::lock_guard<std::mutex> hold(mutex_);
  struct stat status;
  struct timespec now;
  if (stat(FilePathLocked().c_str(), &status) == 0) {
    now = status.st_mtim;
  } else {
    clock_gettime(CLOCK_REALTIME, &now);
  }
  return FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

long RegistryStore::AddNotification(const void* owner, int root,
                                    const std::vector<std::u16string>& path, bool subtree,
                                    DWORD filter, HANDLE event) {
  HANDLE copy = kNullHandle;
  if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, 0,
                       kDuplicateSameAccess)) {
    return kErrorInvalidHandle;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  RefreshLocked(/*holding_file_lock=*/false);
  const std::string file = FilePathLocked();
  StartWatchingDirectoryLocked(file);
  notifications_.push_back(
      Notification{owner, root, path, subtree, filter, copy, file,
                   SnapshotRegistryKey(FindRegistryNode(tree_, root, path), filter, subtree)});
  return 0;
}

void RegistryStore::SignalNotificationsOf(const void* owner) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto at = notifications_.begin(); at != notifications_.end();) {
    if (at->owner != owner) {
      ++at;
      continue;
    }
    SetEvent(at->event);
    CloseHandle(at->event);
    at = notifications_.erase(at);
  }
}

void RegistryStore::CheckNotifications() {
  std::lock_guard<std::mutex> hold(mutex_);
  CheckNotificationsLocked();
}

void RegistryStore::CheckNotificationsLocked() {
  if (notifications_.empty()) return;
  RefreshLocked(/*holding_file_lock=*/false);
  const std::string file = FilePathLocked();
  for (auto at = notifications_.begin(); at != notifications_.end();) {
    const std::string now =
        SnapshotRegistryKey(FindRegistryNode(tree_, at->root, at->path), at->filter, at->subtree);
    if (at->file != file || now == at->snapshot) {
      ++at;
      continue;
    }
    SetEvent(at->event);
    CloseHandle(at->event);
    at = notifications_.erase(at);
  }
}

void RegistryStore::StartWatchingDirectoryLocked(const std::string& file) {
  if (inotify_fd_ < 0) {
    inotify_fd_ = inotify_init1(IN_CLOEXEC);
    if (inotify_fd_ < 0) return;
    // One reader for the life of the process: it wakes up for changes of any watched directory
    // and checks the notifications when the registry file was replaced or rewritten.
    std::thread([descriptor = inotify_fd_, this] {
      alignas(struct inotify_event) char buffer[8192];
      while (true) {
        const ssize_t got = read(descriptor, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        bool relevant = false;
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
          if (event->len > 0) {
            const std::string name = event->name;
            std::lock_guard<std::mutex> hold(mutex_);
            for (const Notification& notification : notifications_) {
              relevant |= BaseNameOf(notification.file) == name;
            }
          }
          at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
        if (relevant) CheckNotifications();
      }
    }).detach();
  }
  MakeDirectoryFor(file);
  inotify_add_watch(inotify_fd_, DirectoryOf(file).c_str(),
                    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE);
}

}  // namespace win::internal
