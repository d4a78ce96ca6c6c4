#include "app/host/archive_entry_temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "base/files/file_operations.h"
#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"

namespace app {

namespace {

constexpr char16_t kCopyDirectoryPrefix[] = u"kiln-archive-copies-";

// The process's directory of copies. Made once, under the lock, and never freed: the exit sweep
// reads it after every other object may be gone.
struct CopyDirectory {
  base::LockWord lock;
  base::FilePath* path = nullptr;  // guarded by lock; set once
  pid_t owner = 0;                 // the process that made it
};
CopyDirectory g_copies;

// Runs at process exit: removes the directory with every copy that was never destroyed. A child
// that was forked without exec shares the variables but not the ownership, and leaves it alone.
void SweepCopyDirectory() {
  if (g_copies.path == nullptr || getpid() != g_copies.owner) return;
  base::DeletePath(*g_copies.path, /*recursive=*/true);
}

// The directory, made on the first call; false when it cannot be made (a later call tries again).
bool GetCopyDirectory(base::FilePath* directory) {
  base::HeldLock held(&g_copies.lock);
  if (g_copies.path == nullptr) {
    base::FilePath made;
    // Made with mode 0700, so no other user can see, replace or add copies.
    if (!base::MakeTempDirectory(kCopyDirectoryPrefix, &made)) return false;
    g_copies.path = new base::FilePath(made);
    g_copies.owner = getpid();
    atexit(&SweepCopyDirectory);
  }
  *directory = *g_copies.path;
  return true;
}

bool IsSafeExtensionUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'.' || unit == u'_' || unit == u'-';
}

}  // namespace

ArchiveEntryTempFile::~ArchiveEntryTempFile() {
  if (!path_.empty()) base::DeletePath(path_, /*recursive=*/false);
}

std::u16string ArchiveEntryTempFile::SanitizeExtension(base::WideStringSpan extension) {
  if (extension.empty() || extension[0] != u'.') return std::u16string();
  std::u16string safe(1, u'.');
  for (uint64_t i = 1; i < extension.size() && safe.size() < kMaxExtensionUnits; ++i) {
    if (!IsSafeExtensionUnit(extension[i])) break;
    safe.push_back(extension[i]);
  }
  while (!safe.empty() && safe.back() == u'.') safe.pop_back();
  return safe;
}

bool ArchiveEntryTempFile::Prepare(base::WideStringSpan extension) {
  if (!path_.empty()) return true;
  base::FilePath directory;
  if (!GetCopyDirectory(&directory)) return false;
  base::FilePath made;
  if (!base::MakeTempFileIn(directory, &made)) return false;
  path_ = made;

  const std::u16string safe_extension = SanitizeExtension(extension);
  if (safe_extension.empty()) return true;
  const base::FilePath renamed = path_.WithExtensionAdded(safe_extension);
  if (path_.ReferencesParent() || renamed.ReferencesParent()) return false;
  // Note: the name with the extension was never made, so the rename must not replace anything
  // that appeared there meanwhile.
  if (!base::MovePathWithoutReplacing(path_, renamed)) return false;
  path_ = renamed;
  return true;
}

bool ArchiveEntryTempFile::WriteEntry(base::File& archive, base::WideStringSpan extension,
                                      uint64_t offset, int32_t size) {
  if (size < 0 || !archive.HasHandle() || !Prepare(extension)) return false;
  // Optimization: a read that must come up short fails before its buffer is allocated; the
  // answer is the same as the short read's.
  const int64_t length = archive.GetLength();
  if (length < 0 || offset > static_cast<uint64_t>(length) ||
      static_cast<uint64_t>(size) > static_cast<uint64_t>(length) - offset) {
    return false;
  }
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
  if (archive.ReadAtOffset(static_cast<int64_t>(offset), buffer.get(), size) != size) return false;
  base::File copy(path_, base::FileFlagOpenExisting | base::FileFlagWriteAccess);
  if (!copy.HasHandle()) return false;
  return copy.WriteSequential(buffer.get(), size) == size;
}

}  // namespace app
