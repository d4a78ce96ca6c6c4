// The few file operations our Windows layer needs for its own files (the registry file, shortcut
// files, images read for their version data), made directly with POSIX calls.
//
//   std::string text;
//   if (!win::internal::ReadWholeFileUpTo(path, &text, 1 << 20)) return false;
//   win::internal::CreateDirectoryTree(directory);
//   win::internal::WriteFileAtomically(path, text);
//
// Paths are UTF-8 text. Results report failure; errno is left as the failing call set it. Any
// thread may call; every function blocks on the file system.

#ifndef WIN_INTERNAL_POSIX_FILES_H_
#define WIN_INTERNAL_POSIX_FILES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace win::internal {

// The whole file in `contents` (cleared first). False when the file cannot be opened or read, when
// a component of the path names a parent directory (".."), or when the file is longer than
// `maximum_size`; `contents` then holds exactly its first `maximum_size` bytes.
bool ReadWholeFileUpTo(const std::string& path, std::string* contents, std::size_t maximum_size);

// Replaces the file at `path` with `data` so that readers see either the old or the whole new
// contents: the bytes go to a new temporary file in the same directory (created with mode 0600,
// then given the mode of the file it replaces, if any), are flushed to disk, and the temporary
// file is renamed over the target.
// False on any failure; the target is then unchanged and the temporary file removed. A process
// killed midway may leave a temporary file "XXXXXX.tmp" beside the target.
bool WriteFileAtomically(const std::string& path, std::string_view data);

// Makes the directory and its missing parents (mode 0777, narrowed by the umask). True when the
// path is a directory, or a link to one, afterwards; false when it or a parent is something else
// or cannot be made.
bool CreateDirectoryTree(const std::string& path);

}  // namespace win::internal

#endif  // WIN_INTERNAL_POSIX_FILES_H_
