// Lists the entries of a directory, and optionally of every directory below it, one full path
// at a time.
//
//   base::DirectoryWalker walker(root, /*recursive=*/true, base::DirectoryWalker::kFiles);
//   for (base::FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
//     total += walker.CurrentEntry().ByteSize();
//   }
//
// The walk is depth first and last in, first out: a subdirectory found while listing is listed
// only after the current directory is finished, the most recently found one first. Entries of one
// directory come in the order the system gives them. The pattern ('*' and '?' wildcards) filters
// the root directory's listing only; every directory below it is listed in full. A symbolic link
// to a directory is returned as a directory but never descended into, so the walk stays inside
// the tree. A directory that cannot be opened lists as empty. One thread at a time.

#ifndef BASE_FILES_DIRECTORY_WALKER_H_
#define BASE_FILES_DIRECTORY_WALKER_H_

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>

#include <deque>

#include "base/path/file_path.h"
#include "base/time/time_values.h"

namespace base {

// One entry as the directory search reports it, in the find-data layout (592 bytes). File times
// are 100-nanosecond counts since 1601 in two 32-bit halves, low first.
struct DirectoryEntryInfo {
  uint32_t attributes;  // 0x10 directory, 0x400 reparse point (a symbolic link here)
  uint32_t creation_time[2];
  uint32_t last_access_time[2];
  uint32_t last_write_time[2];
  uint32_t size_high;
  uint32_t size_low;
  uint32_t reserved[2];
  char16_t name[260];  // NUL-terminated
  char16_t short_name[14];

  bool IsFolder() const { return (attributes & 0x10) != 0; }
  // The name up to its first NUL.
  FilePath EntryName() const;
  int64_t ByteSize() const {
    return static_cast<int64_t>(static_cast<uint64_t>(size_high) << 32 | size_low);
  }
  WallTime LastWriteTime() const;
};
static_assert(sizeof(DirectoryEntryInfo) == 592);
static_assert(offsetof(DirectoryEntryInfo, size_high) == 28);
static_assert(offsetof(DirectoryEntryInfo, name) == 44);
static_assert(offsetof(DirectoryEntryInfo, short_name) == 564);

class DirectoryWalker {
 public:
  // Entry types: a bit set.
  static constexpr int32_t kFiles = 1;
  static constexpr int32_t kDirectories = 2;
  static constexpr int32_t kIncludeParentEntry = 4;

  DirectoryWalker(const FilePath& root, bool recursive, int32_t entry_types);
  DirectoryWalker(const FilePath& root, bool recursive, int32_t entry_types,
                  const FilePath& pattern);
  DirectoryWalker(const DirectoryWalker&) = delete;
  DirectoryWalker& operator=(const DirectoryWalker&) = delete;
  ~DirectoryWalker();

  // The full path of the next entry that passes the filters; the empty path once the walk is
  // over (and on every later call).
  FilePath Next();
  // A copy of the current entry's record while there is one, else an all-zero record.
  DirectoryEntryInfo CurrentEntry() const;

 private:
  // Opens a search of `current_directory_` and reads its first matching entry; false when the
  // directory cannot be opened or holds no matching entry.
  bool OpenSearch();
  // Reads the next matching entry of the open search; false at the end.
  bool ReadMatchingEntry();
  void CloseSearch();

  bool has_entry_ = false;
  DirectoryEntryInfo entry_ = {};
  DIR* search_ = nullptr;
  FilePath current_directory_;
  bool recursive_;
  int32_t entry_types_;
  FilePath pattern_;
  std::deque<FilePath> pending_;
};

}  // namespace base

#endif  // BASE_FILES_DIRECTORY_WALKER_H_
