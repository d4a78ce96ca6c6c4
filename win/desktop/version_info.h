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
// The running executable's own file gives the executable's block (win/executable_version.h).
// Another file's version data is the version resource of the image it holds, found in its bytes by
// the finder installed with InstallVersionResourceFinder: reading image formats is not this
// layer's business, so the layer that asks for version data of files installs one
// (base/windows/version_resource.cc). Without a finder other files have none. The user's default
// language comes from $LANG. Any thread may call.

#ifndef WIN_DESKTOP_VERSION_INFO_H_
#define WIN_DESKTOP_VERSION_INFO_H_

#include <cstddef>
#include <cstdint>

#include "win/version_block.h"

namespace win {

using LANGID = std::uint16_t;

inline constexpr DWORD kErrorResourceDataNotFound = 1812;  // ERROR_RESOURCE_DATA_NOT_FOUND

// Finds the version resource in the bytes of an image file: the resource's bytes, which must lie
// inside `image`, with their count in `*resource_size`; null when the bytes are no image or hold
// no version resource.
using VersionResourceFinder = const std::uint8_t* (*)(const std::uint8_t* image, std::size_t size,
                                                      std::uint32_t* resource_size);

// Makes `finder` (null: none) the one used for files other than the executable's own; gives the
// previous one. Any thread may install; a call for version data uses the finder it finds as it
// starts.
VersionResourceFinder InstallVersionResourceFinder(VersionResourceFinder finder);

// The size of the file's version data, 0 when it has none (last error
// kErrorResourceDataNotFound); `handle` (if given) is set to 0.
DWORD GetFileVersionInfoSizeW(const char16_t* path, DWORD* handle);
// Copies up to `size` bytes of the data into `data`.
BOOL GetFileVersionInfoW(const char16_t* path, DWORD handle, DWORD size, void* data);
// FindVersionBlockValue over a block from the calls above or from a version resource.
BOOL VerQueryValueW(const void* block, const char16_t* sub_block, void** value, UINT* length);

// The language of $LC_ALL, $LC_MESSAGES or $LANG as a language id (0x0409 when unknown).
LANGID GetUserDefaultLangID();

}  // namespace win

#endif  // WIN_DESKTOP_VERSION_INFO_H_
