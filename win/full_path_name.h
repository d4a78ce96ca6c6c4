// The full form of a path in our Windows layer: relative paths are taken from the current
// directory, and "." and ".." components are resolved as text (nothing has to exist).
//
//   char16_t full[260];
//   win::DWORD length = win::GetFullPathNameW(u"../logs/./a.txt", 260, full, nullptr);
//   // u"/home/me/logs/a.txt" when the current directory is /home/me/work
//
// ".." at the root stays at the root. Symbolic links are not followed. Any thread may call (the
// current directory is the process's).

#ifndef WIN_FULL_PATH_NAME_H_
#define WIN_FULL_PATH_NAME_H_

#include "win/last_error.h"

namespace win {

// Gives the length of the full path without its NUL when it fits in `size` units (stored, with
// `*file_part` set to its last component when asked); the units needed including the NUL when it
// does not (nothing stored); 0 for an empty or null path or an unreadable current directory.
DWORD GetFullPathNameW(const char16_t* path, DWORD size, char16_t* buffer, char16_t** file_part);

}  // namespace win

#endif  // WIN_FULL_PATH_NAME_H_
