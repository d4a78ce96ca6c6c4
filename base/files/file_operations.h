// Making, deleting, copying and moving files and directory trees, and temporary files and
// directories.
//
//   base::FileError error;
//   if (!base::CreateDirectoryTree(cache_dir, &error)) return error;
//   base::FilePath scratch;
//   if (base::MakeTempDirectory("render", &scratch)) ...
//   base::DeletePath(scratch, /*recursive=*/true);
//
// Paths of kMaxPathUnits units or more are refused before any system call where a function
// checks the length; paths with parent references are refused by MovePath, CopyOneFile and the
// file copies of CopyTree. Failures show in the result (and the FileError output where there is
// one); errno is left as the failing call set it, except where said otherwise. Temporary files and
// directories are private to the user (modes 0600 and 0700), as the shared temporary directory
// demands. Any thread may call.

#ifndef BASE_FILES_FILE_OPERATIONS_H_
#define BASE_FILES_FILE_OPERATIONS_H_

#include "base/files/file_error.h"
#include "base/path/file_path.h"
#include "base/text/string_span.h"

namespace base {

// Makes the directory and its missing parents; true when it is a directory afterwards (also when
// another thread or process made it meanwhile). A non-directory in the way gives
// FileErrorNotADirectory; a missing root FileErrorMissing.
bool CreateDirectoryTree(const FilePath& path, FileError* error);
// CreateDirectoryTree for a store that no other user may read: the directories it makes get
// mode 0700, and `path` itself, when it is the user's own directory with a wider mode, is
// narrowed to 0700 (its parents that existed before are left as they are). False also when that
// narrowing fails.
bool CreatePrivateDirectoryTree(const FilePath& path, FileError* error);
bool MakeDirectory(const FilePath& path);

// A new empty file with a random name in `directory` (or the temporary directory); `path`
// receives its canonical form.
bool MakeTempFileIn(const FilePath& directory, FilePath* path);
bool MakeTempFile(FilePath* path);
// A new directory named prefix + process id + '_' + a random number below 32768 in `base` (or
// the temporary directory).
bool MakeTempDirectoryIn(const FilePath& base, WideStringSpan prefix, FilePath* path);
bool MakeTempDirectory(WideStringSpan prefix, FilePath* path);

// Deletes a file, an empty directory, or (recursive) a directory tree; with '*' or '?' in the
// last component, the matching entries of the parent directory. A missing path is a success;
// read-only entries are made writable first. The first failure stops with false.
bool DeletePath(const FilePath& path, bool recursive);
// Deletion when the system restarts. Linux has no such facility: always false (ENOTSUP).
bool DeletePathAtRestart(const FilePath& path);

// Copies one file over the target (contents, permissions and modification time); the copy is
// made writable.
bool CopyOneFile(const FilePath& from, const FilePath& to);
// Copies `from` to `to`; recursive: the whole tree, and into `to` when that is an existing
// directory. Never copies a directory into itself or below itself.
bool CopyTree(const FilePath& from, const FilePath& to, bool recursive);
// Moves a file or directory, replacing an existing target file; across file systems by copying
// and deleting. A directory that cannot be renamed is copied and the source deleted; when that
// copy fails, what it made is removed again. On failure errno is the first attempt's.
bool MovePath(const FilePath& from, const FilePath& to);  // refuses parent references
bool MovePathUnchecked(const FilePath& from, const FilePath& to);
// Renames a file to a name that must be new: fails (errno EEXIST) when anything exists at `to`,
// which is never replaced, also when another process makes it at the same moment. Both paths stay
// on one file system; parent references are refused.
bool MovePathWithoutReplacing(const FilePath& from, const FilePath& to);
// Puts `from` in the place of `to`: a move that never replaces, else a replacement of the
// existing target. The error output receives the replacement's error, or the move's when the
// replacement found nothing to replace.
bool SwapInFile(const FilePath& from, const FilePath& to, FileError* error);

}  // namespace base

#endif  // BASE_FILES_FILE_OPERATIONS_H_
