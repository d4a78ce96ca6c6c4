// Questions about paths: existence, kind, size and times, well-known directories, name limits and
// free numbered names.
//
//   if (base::IsExistingDirectory(path)) ...
//   base::FileStatus status;
//   if (base::QueryPathStatus(path, &status)) size = status.size;
//   int n = base::FindFreePathSuffix(download, u".part");   // 0, 1..100, or -1
//
// Every function reports through its result (false, -1, an empty path) and leaves errno as the
// failing call set it. Paths are UTF-16 FilePaths converted to the system's UTF-8 names. Any thread
// may call; the answers can be out of date by the time they are used.

#ifndef BASE_FILES_FILE_SYSTEM_QUERIES_H_
#define BASE_FILES_FILE_SYSTEM_QUERIES_H_

#include <stdint.h>

#include "base/files/file.h"
#include "base/path/file_path.h"
#include "base/text/string_span.h"

namespace base {

// Paths of this many UTF-16 units or more are refused, before any system call, by the functions
// that check the length.
inline constexpr size_t kMaxPathUnits = 260;

bool IsExistingPath(const FilePath& path);
// A directory, or a symbolic link to one.
bool IsExistingDirectory(const FilePath& path);
// The calling process may write to the file, or add entries to the directory.
bool CanWriteAtPath(const FilePath& path);
// Size, kind and times (following symbolic links). False, with `status` untouched, on failure;
// the symbolic-link field is left as the caller had it.
bool QueryPathStatus(const FilePath& path, FileStatus* status);
bool GetSizeOfPath(const FilePath& path, int64_t* size);
// The sizes of all files below `root`, recursively; 0 for a missing or empty directory.
int64_t SumDirectoryBytes(const FilePath& root);
// True when listing the directory finds no file and no directory (also when it cannot be listed).
bool DirectoryHasNoEntries(const FilePath& path);
// How many units a new last component below `path` may have: the volume's name limit, but no
// more than what keeps the whole path under the limit; -1 when the volume cannot be queried.
int32_t GetComponentLengthLimit(const FilePath& path);
// The canonical absolute form of an existing path (links resolved); empty when the path does not
// exist or the result would reach the length limit.
FilePath ExpandFilePath(const FilePath& path);
// $TMPDIR, else /tmp, without trailing separators. False when the result reaches the limit.
bool GetTempDirectoryPath(FilePath* path);
// $HOME, else the user database's home, else the temporary directory, else a fixed fallback.
FilePath GetHomeDirectoryPath();
// The current directory without trailing separators; false when it cannot be read or reaches
// the limit.
bool ReadWorkingDirectory(FilePath* path);
// 0 when neither path nor path + suffix exists (suffix empty: path alone); otherwise the first n
// in 1 to 100 for which "path (n)" (n placed before the extension) is free in the same sense;
// -1 when none is.
int32_t FindFreePathSuffix(const FilePath& path, WideStringSpan suffix);

}  // namespace base

#endif  // BASE_FILES_FILE_SYSTEM_QUERIES_H_
