// The Windows and system directories of our Windows layer: /usr and /usr/lib.
//
//   char16_t directory[260];
//   win::DWORD length = win::GetSystemDirectoryW(directory, 260);
//
// Each gives the length without the NUL when the text fits in `size` units, else the units needed
// including the NUL (nothing stored). Any thread may call.

#ifndef WIN_SYSTEM_DIRECTORIES_H_
#define WIN_SYSTEM_DIRECTORIES_H_

#include "win/last_error.h"

namespace win {

DWORD GetWindowsDirectoryW(char16_t* buffer, DWORD size);
DWORD GetSystemDirectoryW(char16_t* buffer, DWORD size);

}  // namespace win

#endif  // WIN_SYSTEM_DIRECTORIES_H_
