// The shell's file information query of our Windows layer, as far as icons of file types go.
//
//   win::SHFILEINFOW info = {};
//   if (win::SHGetFileInfoW(u".txt", win::kFileAttributeNormal, &info, sizeof(info),
//                           win::kShgfiIcon | win::kShgfiUseFileAttributes | win::kShgfiSmallIcon))
//                           {
//     ...info.hIcon is a new icon handle, destroyed with win::DestroyIcon...
//   }
//
// There is no shell with registered file types here: the file type is the MIME type that a small
// table gives the path's extension (application/octet-stream for any other, inode/x-empty for no
// extension), and the icon is a generated one per type: a square in a colour taken from the
// type's name with a darker frame, 16 pixels for the small icon and 32 otherwise. The type's name
// goes into szTypeName. A path of 260 units or more, or a record of the wrong size, fails with 0.
// Every call is recorded for tests (TakeShellFileInfoCalls). Any thread.

#ifndef WIN_SHELL_FILE_INFO_H_
#define WIN_SHELL_FILE_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/desktop/icons.h"
#include "win/last_error.h"

namespace win {

inline constexpr DWORD kFileAttributeNormal = 0x80;    // FILE_ATTRIBUTE_NORMAL
inline constexpr UINT kShgfiSmallIcon = 0x1;           // SHGFI_SMALLICON
inline constexpr UINT kShgfiUseFileAttributes = 0x10;  // SHGFI_USEFILEATTRIBUTES
inline constexpr UINT kShgfiIcon = 0x100;              // SHGFI_ICON
inline constexpr UINT kShgfiTypeName = 0x400;          // SHGFI_TYPENAME

// Laid out as the system's record: 696 bytes.
struct SHFILEINFOW {
  HICON hIcon;
  int32_t iIcon;
  DWORD dwAttributes;
  char16_t szDisplayName[260];
  char16_t szTypeName[80];
};
static_assert(sizeof(SHFILEINFOW) == 696);

// Non-zero on success.
uintptr_t SHGetFileInfoW(const char16_t* path, DWORD attributes, SHFILEINFOW* info, UINT size,
                         UINT flags);

struct ShellFileInfoCall {
  std::u16string path;
  DWORD attributes;
  UINT flags;
};
// The calls since the last take, oldest first.
std::vector<ShellFileInfoCall> TakeShellFileInfoCalls();

}  // namespace win

#endif  // WIN_SHELL_FILE_INFO_H_
