// Version information of files in our Windows layer, and the user's default language.
//
//   win::DWORD size = win::GetFileVersionInfoSizeW(u"/opt/tool/tool.exe", nullptr);
//   std::vector<std::uint8_t> data(size);
//   if (size && win::GetFileVersionInfoW(path, 0, size, data.data())) {
//     void* name = nullptr;
//     win::UINT length = 0;
//     win::VerQueryValueW(data.data(), u"\\StringFileInfo\\040904b0\\ProductName", &name, &length);
//   }
//
// A file's version data is the version resource of a PE32+ image (read as a file, through its
// section table); the running executable's own file gives the executable's block
// (win/resources.h). Other files have none. The user's default language comes from $LANG.
// Any thread may call.

#ifndef WIN_VERSION_INFO_H_
#define WIN_VERSION_INFO_H_

#include <cstdint>

#include "win/version_block.h"

namespace win {

using LANGID = std::uint16_t;

inline constexpr DWORD kErrorResourceDataNotFound = 1812;  // ERROR_RESOURCE_DATA_NOT_FOUND

// The size of the file's version data, 0 when it has none; `handle` (if given) is set to 0.
DWORD GetFileVersionInfoSizeW(const char16_t* path, DWORD* handle);
// Copies up to `size` bytes of the data into `data`.
BOOL GetFileVersionInfoW(const char16_t* path, DWORD handle, DWORD size, void* data);
// FindVersionBlockValue over a block from the calls above or from a version resource.
BOOL VerQueryValueW(const void* block, const char16_t* sub_block, void** value, UINT* length);

// The language of $LC_ALL, $LC_MESSAGES or $LANG as a language id (0x0409 when unknown).
LANGID GetUserDefaultLangID();

}  // namespace win

#endif  // WIN_VERSION_INFO_H_
