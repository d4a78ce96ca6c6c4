/*
 * Walks a directory tree one entry at a time, keeping a stack of directories still to visit and at
 * most one open directory stream. Next advances the open stream, or opens the directory on top of
 * the stack, and pushes the subdirectories it meets when the walk is recursive. Each entry is
 * turned into a record with attributes, split 64-bit times and sizes, and a UTF-16 name, which
 * Next uses for filtering and CurrentEntry hands out. A null stream is the signal that the current
 * directory is finished or could not be opened.
 */
#include "base/files/directory_walker.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "base/files/internal/file_attributes.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace {

// Searches with an empty pattern match every name.
constexpr char kMatchAllPattern[] = "*";
constexpr char16_t kCurrentDirectoryName[] = u".";
constexpr char16_t kParentDirectoryName[] = u"..";

// 100-nanosecond units between 1601 and 1970.
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000;

// Splits the time into a low half, then a high half. The Unix epoch itself gives
// 116444736000000000, stored as 0xD53E8000 and 0x019DB1DE. Times before 1601 become 0.
void StoreFileTime(const struct timespec& stamp, uint32_t* halves) {
  int64_t file_time = kFileTimeUnixEpoch + static_cast<int64_t>(stamp.tv_sec) * 10000000 +
                      static_cast<int64_t>(stamp.tv_nsec) / 100;
  if (file_time < 0) file_time = 0;
  halves[0] = static_cast<uint32_t>(static_cast<uint64_t>(file_time));
  halves[1] = static_cast<uint32_t>(static_cast<uint64_t>(file_time) >> 32);
}

// Fills the record for one directory entry; false when the entry went away meanwhile.
bool FillEntry(int directory, const char* name, DirectoryEntryInfo* entry) {
  struct stat own;
  // Looks the name up relative to the open directory and describes a link itself, not what it
  // points to.
  if (fstatat(directory, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  bool link_to_directory = false;
  if (S_ISLNK(own.st_mode)) {
    struct stat target;
    // This second lookup follows the link; a dangling one fails here and counts as not leading to
    // a directory.
    link_to_directory = fstatat(directory, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
  }
  *entry = {};
  entry->attributes = internal::AttributesOf(own, link_to_directory);
  StoreFileTime(own.st_ctim, entry->creation_time);
  StoreFileTime(own.st_atim, entry->last_access_time);
  StoreFileTime(own.st_mtim, entry->last_write_time);
  if (S_ISREG(own.st_mode)) {
    uint64_t size = static_cast<uint64_t>(own.st_size);
    // A file of 5 GiB gives a high half of 1 and a low half of 0x40000000. Entries other than
    // regular files keep a size of 0.
    entry->size_high = static_cast<uint32_t>(size >> 32);
    entry->size_low = static_cast<uint32_t>(size);
  }
  std::u16string wide = ConvertUtf8ToWide(name);
  // Leaves room for the terminator in the last of the 260 units.
  size_t units = wide.size() < 259 ? wide.size() : 259;
  memcpy(entry->name, wide.data(), units * sizeof(char16_t));
  entry->name[units] = u'\0';
  return true;
}

}  // namespace

FilePath DirectoryEntryInfo::EntryName() const {
  size_t length = 0;
  while (length < 260 && name[length] != u'\0') ++length;
  return FilePath::FromUtf16(std::u16string(name, length));
}

WallTime DirectoryEntryInfo::LastWriteTime() const {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  uint64_t file_time = static_cast<uint64_t>(last_write_time[1]) << 32 | last_write_time[0];
  return WallTime::FromFileTime(file_time);
}

DirectoryWalker::DirectoryWalker(const FilePath& root, bool recursive, int32_t entry_types)
    : DirectoryWalker(root, recursive, entry_types, FilePath()) {}

DirectoryWalker::DirectoryWalker(const FilePath& root, bool recursive, int32_t entry_types,
                                 const FilePath& pattern)
    : recursive_(recursive), entry_types_(entry_types), pattern_(pattern) {
  // Only queued here; the directory is not opened until the first call of Next.
  pending_.push_back(root);
}

DirectoryWalker::~DirectoryWalker() { CloseSearch(); }

void DirectoryWalker::CloseSearch() {
  if (search_ != nullptr) closedir(search_);
  // Next tests this pointer to see that a directory is finished, and the destructor may close
  // again.
  search_ = nullptr;
}

bool DirectoryWalker::ReadMatchingEntry() {
  const std::string pattern = pattern_.empty() ? kMatchAllPattern : pattern_.ToUtf8Text();
  for (;;) {
    struct dirent* found = readdir(search_);
    if (found == nullptr) return false;
    // Without flags, `*` also matches names with a leading dot, so hidden files are listed and
    // Next has to drop the `.` entry itself.
    if (fnmatch(pattern.c_str(), found->d_name, 0) != 0) continue;
    if (FillEntry(dirfd(search_), found->d_name, &entry_)) return true;
  }
}

bool DirectoryWalker::OpenSearch() {
  search_ = opendir(current_directory_.ToUtf8Text().c_str());
  if (search_ == nullptr) return false;
  if (ReadMatchingEntry()) return true;
  CloseSearch();
  return false;
}

FilePath DirectoryWalker::Next() {
  for (;;) {
    // 1-2. The next entry of the open search, or the first of the next pending directory.
    if (has_entry_) {
      if (!ReadMatchingEntry()) CloseSearch();
    } else {
      if (pending_.empty()) return FilePath();
      // The directory queued last is visited first, once the current one has been read to its end.
      current_directory_ = pending_.back();
      pending_.pop_back();
      // The result can be ignored: on failure the stream is null, and the check below moves on to
      // the next directory.
      OpenSearch();
      has_entry_ = true;
    }
    // 3. The directory is finished (or could not be opened): below the root, list everything.
    if (search_ == nullptr) {
      has_entry_ = false;
      // The pattern applies to the root alone, but it also limits which of the root's
      // subdirectories are queued.
      pattern_ = FilePath();
      continue;
    }
    // 4. The directory's own entry is never returned, its parent's only when asked for.
    FilePath name = entry_.EntryName();
    std::u16string last = name.LastComponent().Text();
    if (last == kCurrentDirectoryName) continue;
    if (last == kParentDirectoryName && (entry_types_ & kIncludeParentEntry) == 0) continue;
    // 5-8.
    FilePath full_path = current_directory_.AddComponent(name);
    if (entry_.IsFolder()) {
      // Queueing the parent entry would lead the walk out of the tree. Folders marked as reparse
      // points can be returned but are not entered.
      if (recursive_ && last != kParentDirectoryName &&
          (internal::ReadPathAttributes(full_path.ToUtf8Text()) &
           internal::kAttributeReparsePoint) == 0) {
        pending_.push_back(full_path);
      }
      // A folder comes before its contents, and a recursive walk enters it even when folders are
      // not asked for.
      if ((entry_types_ & kDirectories) != 0) return full_path;
    } else if ((entry_types_ & kFiles) != 0) {
      return full_path;
    }
  }
}

DirectoryEntryInfo DirectoryWalker::CurrentEntry() const {
  // Before the first Next and after the last entry there is nothing to describe, so the record is
  // blank.
  if (!has_entry_) return DirectoryEntryInfo{};
  return entry_;
}

}  // namespace base
