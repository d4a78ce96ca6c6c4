/*
 * Owns at most one directory path, where an empty path means nothing is owned, and deletes the
 * tree on destruction.
 */
#include "base/files/temporary_directory.h"

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"

namespace base {

namespace {
constexpr char16_t kUniqueDirectoryPrefix[] = u"kiln_scratch_";
}  // namespace

TemporaryDirectory::~TemporaryDirectory() {
  if (!path_.empty() && DeletePath(path_, /*recursive=*/true)) path_ = FilePath();
}

bool TemporaryDirectory::CreateUnique() {
  // Replacing an owned path would leave the earlier directory on disk with no owner.
  if (!path_.empty()) return false;
  FilePath temp;
  if (!GetTempDirectoryPath(&temp)) return false;
  return MakeTempDirectoryIn(temp, kUniqueDirectoryPrefix, &path_);
}

bool TemporaryDirectory::Set(const FilePath& path) {
  if (!path_.empty()) return false;
  // An existing directory is accepted with its contents, which the destructor then deletes too.
  if (!IsExistingDirectory(path) && !CreateDirectoryTree(path, nullptr)) return false;
  path_ = path;
  return true;
}

FilePath TemporaryDirectory::Take() {
  FilePath taken = path_;
  path_ = FilePath();
  return taken;
}

}  // namespace base
