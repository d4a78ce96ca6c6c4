// Shell folders and known folders of our Windows layer, answered from the XDG and POSIX
// locations of the user.
//
//   char16_t desktop[260];
//   if (win::Succeeded(win::SHGetFolderPathW(nullptr, win::kCsidlDesktopDirectory, 0, 0, desktop)))
//     ...
//   char16_t* downloads = nullptr;
//   win::SHGetKnownFolderPath(win::kFolderIdDownloads, 0, 0, &downloads);
//   win::CoTaskMemFree(downloads);
//
// The folders:
//   profile                  $HOME
//   desktop, documents,      the XDG user directories ($XDG_CONFIG_HOME/user-dirs.dirs), else
//   downloads                ~/Desktop, ~/Documents, ~/Downloads
//   roaming application data $XDG_CONFIG_HOME, else ~/.config
//   local application data   $XDG_DATA_HOME, else ~/.local/share
//   Internet cache           $XDG_CACHE_HOME, else ~/.cache
//   programs menu            <local application data>/applications
//   fonts                    <local application data>/fonts
//   common programs menu     /usr/share/applications
//   common application data  /var/lib
//   program files (both)     /opt
// The machine-wide desktop has no counterpart here and fails. A folder is not made unless
// kCsidlFlagCreate asks for it. Paths are UTF-8 names widened to UTF-16. Any thread may call.

#ifndef WIN_SHELL_KNOWN_FOLDERS_H_
#define WIN_SHELL_KNOWN_FOLDERS_H_

#include "win/com/com.h"
#include "win/com/com_object.h"
#include "win/guid.h"
#include "win/kernel/handles.h"
#include "win/desktop/window.h"

namespace win {

// Shell folder identifiers (CSIDL_*).
inline constexpr int kCsidlPrograms = 0x02;
inline constexpr int kCsidlPersonal = 0x05;  // documents
inline constexpr int kCsidlDesktopDirectory = 0x10;
inline constexpr int kCsidlFonts = 0x14;
inline constexpr int kCsidlCommonPrograms = 0x17;
inline constexpr int kCsidlCommonDesktopDirectory = 0x19;
inline constexpr int kCsidlAppData = 0x1A;
inline constexpr int kCsidlLocalAppData = 0x1C;
inline constexpr int kCsidlInternetCache = 0x20;
inline constexpr int kCsidlCommonAppData = 0x23;
inline constexpr int kCsidlProgramFiles = 0x26;
inline constexpr int kCsidlProfile = 0x28;
inline constexpr int kCsidlProgramFilesX86 = 0x2A;
inline constexpr int kCsidlFlagCreate = 0x8000;  // CSIDL_FLAG_CREATE


// Known folder identifiers (FOLDERID_*).
inline constexpr GUID kFolderIdProfile = {
    0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
inline constexpr GUID kFolderIdDesktop = {
    0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
inline constexpr GUID kFolderIdDocuments = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
inline constexpr GUID kFolderIdDownloads = {
    0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};
inline constexpr GUID kFolderIdRoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
inline constexpr GUID kFolderIdLocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// The folder's path (at most 259 units and a NUL) in `path`. The window and token are ignored;
// `flags` selects the current path (0). E_FAIL for an unknown folder or one without a
// counterpart, or a path that does not fit; E_INVALIDARG for a null buffer.
HRESULT SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags, char16_t* path);
// The known folder's path in a block of the task allocator (win/com/com_memory.h) that the caller
// frees; `*path` is null on failure.
HRESULT SHGetKnownFolderPath(const GUID& folder, DWORD flags, HANDLE token, char16_t** path);

}  // namespace win

#endif  // WIN_SHELL_KNOWN_FOLDERS_H_
