// Unnamed shared-memory sections of our Windows layer and views of them.
//
//   win::HANDLE section = win::CreateFileMappingW(win::kInvalidHandleValue, nullptr,
//                                                 win::kPageReadWrite, 0, 4096, nullptr);
//   void* view = win::MapViewOfFile(section, win::kFileMapWrite, 0, 0, 4096);
//   ...
//   win::UnmapViewOfFile(view);
//   win::CloseHandle(section);
//
// A section is an anonymous memory file (zero-filled, its descriptor is the handle); only
// page-file-backed sections (no file handle) without a name are made. Views are shared mappings,
// so every view of one section sees the same bytes. A view must lie inside the section. Any
// thread may call.

#ifndef WIN_KERNEL_FILE_MAPPING_H_
#define WIN_KERNEL_FILE_MAPPING_H_

#include <cstddef>

#include "win/kernel/handles.h"

namespace win {

inline constexpr DWORD kPageReadWrite = 0x04;  // PAGE_READWRITE
inline constexpr DWORD kFileMapWrite = 0x02;   // FILE_MAP_WRITE
inline constexpr DWORD kFileMapRead = 0x04;    // FILE_MAP_READ

// A new section of (size_high << 32 | size_low) bytes. Null (invalid parameter) for a size of
// 0, a file handle, a name or a protection other than read-write.
HANDLE CreateFileMappingW(HANDLE file, const void* security, DWORD protection, DWORD size_high,
                          DWORD size_low, const char16_t* name);

// Maps `bytes` from the offset; 0 bytes maps the rest of the section. Null (access denied) when
// the view does not fit inside the section or the handle is no section.
void* MapViewOfFile(HANDLE section, DWORD access, DWORD offset_high, DWORD offset_low,
                    std::size_t bytes);
// False (invalid address) for an address that is no view of ours.
BOOL UnmapViewOfFile(const void* view);

// The size of a section in bytes; 0 when the handle is no section.
std::size_t SectionSizeForTesting(HANDLE section);

}  // namespace win

#endif  // WIN_KERNEL_FILE_MAPPING_H_
