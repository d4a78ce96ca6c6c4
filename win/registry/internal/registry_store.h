// The registry file: where it is, reading it when it changed, committing changes under the
// cross-process lock, keeping a corrupt file aside, and the pending change notifications.
//
// One process-wide store, guarded by its own mutex; readers and writers run their function on the
// current tree under it. A write runs under the exclusive lock of "<file>.lock" too, so writes of
// several processes are serialised and none is lost.

#ifndef WIN_REGISTRY_INTERNAL_REGISTRY_STORE_H_
#define WIN_REGISTRY_INTERNAL_REGISTRY_STORE_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "win/file_time.h"
#include "win/kernel/handles.h"
#include "win/registry/internal/registry_tree.h"

namespace win::internal {

class RegistryStore {
 public:
  static RegistryStore* Get();

  // Runs `reader` on the current tree; gives its result.
  long Read(const std::function<long(const RegistryTree&)>& reader);
  // Runs `writer` on the current tree; when it gives 0 the tree is written to the file (failure:
  // kErrorCantWrite, and the tree is read anew next time). `writer` must change nothing when it
  // fails.
  long Write(const std::function<long(RegistryTree&)>& writer);

  // The time of the last write of the file (the current time when there is none).
  FILETIME LastWriteTime();

  std::string FilePath();
  void SetFileForTesting(const std::string& path);
  std::string TakeCorruptionReport();

  // Signals `event` (duplicated here) once the key at `path` changes as `filter` selects. `owner`
  // names the key handle, so that closing it signals and forgets its notifications.
  long AddNotification(const void* owner, int root, const std::vector<std::u16string>& path,
                       bool subtree, DWORD filter, HANDLE event);
  void SignalNotificationsOf(const void* owner);
  // Reads the file anew and signals the notifications whose keys changed.
  void CheckNotifications();

 private:
  struct FileIdentity {
    bool exists = false;
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long mtime_seconds = 0;
    long mtime_nanoseconds = 0;
    long ctime_nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  struct Notification {
    const void* owner;
    int root;
    std::vector<std::u16string> path;
    bool subtree;
    DWORD filter;
    HANDLE event;
    std::string file;
    std::string snapshot;
  };

  RegistryStore() = default;
  static FileIdentity IdentityOf(const struct stat& status);
  std::string FilePathLocked() const;
  // Makes the tree match the file. `holding_file_lock`: the caller holds the exclusive file lock.
  void RefreshLocked(bool holding_file_lock);
  void KeepCorruptFileAsideLocked(const std::string& path, const FileIdentity& identity,
                                  bool holding_file_lock);
  void CheckNotificationsLocked();
  void StartWatchingDirectoryLocked(const std::string& file);

  std::mutex mutex_;
  std::string override_path_;
  RegistryTree tree_;
  std::string loaded_path_;
  FileIdentity loaded_;
  bool loaded_valid_ = false;
  std::string corruption_report_;
  std::vector<Notification> notifications_;
  int inotify_fd_ = -1;
};

}  // namespace win::internal

#endif  // WIN_REGISTRY_INTERNAL_REGISTRY_STORE_H_
