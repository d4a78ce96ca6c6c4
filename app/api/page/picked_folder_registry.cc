/*
 * Hands out ids for picked folders and records what each process may do with them.
 * PickedFolderRegistry maps a folder's text to an id, while FolderAccessGrants keeps kinds by
 * process and id and, apart from them, readable folders by path. RevokeFolder links the two: it
 * erases the id, then has the file system grants on it removed.
 */
#include "app/api/page/picked_folder_registry.h"

namespace app {

PickedFolderRegistry& PickedFolderRegistry::Get() {
  static PickedFolderRegistry* const registry = new PickedFolderRegistry;
  return *registry;
}

std::string PickedFolderRegistry::RegisterFolder(const base::FilePath& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto [found, added] = ids_.emplace(folder.Text(), std::string());
  // A number is drawn only for a new folder: the first gets "1", the second "2", and the first, if
  // revoked and registered again, "3".
  if (added) found->second = std::to_string(next_id_++);
  return found->second;
}

std::optional<std::string> PickedFolderRegistry::FindFolder(const base::FilePath& folder) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = ids_.find(folder.Text());
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

bool PickedFolderRegistry::RevokeFolder(const base::FilePath& folder) {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = ids_.find(folder.Text());
    if (found == ids_.end()) return false;
    id = found->second;
    ids_.erase(found);
  }
  // The registry's lock is released by now, so the two mutexes are not held together. A folder
  // registered again in between has a new id, which this call leaves alone.
  FolderAccessGrants::Get().RevokeFileSystem(id);
  return true;
}

FolderAccessGrants& FolderAccessGrants::Get() {
  static FolderAccessGrants* const grants = new FolderAccessGrants;
  return *grants;
}

void FolderAccessGrants::GrantFileSystem(int32_t process_id, const std::string& file_system_id,
                                         uint32_t kinds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A missing entry starts at 0 and kinds add up: granting 0x1 and later 0x2 leaves 0x3.
  file_systems_[{process_id, file_system_id}] |= kinds;
}

uint32_t FolderAccessGrants::FileSystemGrants(int32_t process_id,
                                              const std::string& file_system_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = file_systems_.find({process_id, file_system_id});
  return found == file_systems_.end() ? 0 : found->second;
}

void FolderAccessGrants::GrantReadFolder(int32_t process_id, const base::FilePath& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  readable_[process_id].insert(folder.Text());
}

bool FolderAccessGrants::CanReadPath(int32_t process_id, const base::FilePath& path) const {
  // A path such as /a/b/../c begins with the folder /a/b but names /a/c, outside it, so it is
  // refused before any comparison.
  if (path.ReferencesParent()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = readable_.find(process_id);
  if (found == readable_.end()) return false;
  for (const std::u16string& folder : found->second) {
    const base::FilePath granted(folder);
    if (granted.Text() == path.Text() || granted.IsAncestorOf(path)) return true;
  }
  return false;
}

void FolderAccessGrants::RevokeFileSystem(const std::string& file_system_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map is ordered by process first, so one id's entries can lie anywhere and the whole map is
  // scanned.
  std::erase_if(file_systems_,
                [&](const auto& entry) { return entry.first.second == file_system_id; });
}

void FolderAccessGrants::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  file_systems_.clear();
  readable_.clear();
}

}  // namespace app
