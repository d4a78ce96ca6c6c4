// PickedFolderRegistry and FolderAccessGrants: the folders a page may reach as file systems of
// their own, and which page processes may use them.
//
//   std::string id = app::PickedFolderRegistry::Get().RegisterFolder(folder);
//   app::FolderAccessGrants::Get().GrantFileSystem(process_id, id, app::kFolderGrantRead);
//   app::FolderAccessGrants::Get().CanReadPath(process_id, folder.AddComponent(u"a.txt"));
//
// A registered folder has one id (a number as text, never reused) until it is revoked;
// registering it again gives the same id. Grants are kept per process: the kinds granted on a
// file system id, and the folders the process may read (with everything below them). Revoking a
// folder forgets its id and every grant on it. Process-wide; any thread may call (one lock each).

#ifndef APP_API_PAGE_PICKED_FOLDER_REGISTRY_H_
#define APP_API_PAGE_PICKED_FOLDER_REGISTRY_H_

#include <stdint.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/path/file_path.h"

namespace app {

// The kind of the file systems made for picked folders, and the name they carry.
inline constexpr int32_t kPickedFolderFileSystemType = 101;
inline constexpr char kPickedFolderFileSystemName[] = "folder";

// Grant kinds on a file system.
inline constexpr uint32_t kFolderGrantRead = 0x1;
inline constexpr uint32_t kFolderGrantWrite = 0x2;
inline constexpr uint32_t kFolderGrantCreate = 0x4;
inline constexpr uint32_t kFolderGrantDelete = 0x8;

class PickedFolderRegistry {
 public:
  static PickedFolderRegistry& Get();

  std::string RegisterFolder(const base::FilePath& folder);
  // The folder's id, or none when it is not registered.
  std::optional<std::string> FindFolder(const base::FilePath& folder) const;
  // False when the folder was not registered.
  bool RevokeFolder(const base::FilePath& folder);

 private:
  mutable std::mutex mutex_;
  std::map<std::u16string, std::string> ids_;
  int64_t next_id_ = 1;
};

class FolderAccessGrants {
 public:
  static FolderAccessGrants& Get();

  void GrantFileSystem(int32_t process_id, const std::string& file_system_id, uint32_t kinds);
  // The kinds granted to the process on the file system.
  uint32_t FileSystemGrants(int32_t process_id, const std::string& file_system_id) const;
  void GrantReadFolder(int32_t process_id, const base::FilePath& folder);
  // The path is a folder the process may read or lies below one.
  bool CanReadPath(int32_t process_id, const base::FilePath& path) const;
  void RevokeFileSystem(const std::string& file_system_id);
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<int32_t, std::string>, uint32_t> file_systems_;
  std::map<int32_t, std::set<std::u16string>> readable_;
};

}  // namespace app

#endif  // APP_API_PAGE_PICKED_FOLDER_REGISTRY_H_
