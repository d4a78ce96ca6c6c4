// Version information blocks (the VS_VERSIONINFO layout of version resources): building one from
// a description, and finding a value in one by its query path.
//
//   win::VersionBlockDescription description;
//   description.fixed.dwFileVersionMS = 0x00010002;
//   description.tables.push_back({0x0409, 1200, {{u"ProductName", u"Kiln"}}});
//   std::vector<std::uint8_t> block = win::BuildVersionBlock(description);
//   const void* value = nullptr;
//   win::UINT length = 0;
//   win::FindVersionBlockValue(block.data(), u"\\StringFileInfo\\040904b0\\ProductName", &value,
//                              &length);
//
// A block is a tree of nodes, each a 16-bit total length, a 16-bit value length, a 16-bit type
// (1 text, 0 binary), a NUL-terminated UTF-16 key and then its value and children, every part
// aligned to 4 bytes. The root ("VS_VERSION_INFO") holds the fixed file information; below it a
// "StringFileInfo" node holds one string table per language and code page (its key is the two in
// hexadecimal) and a "VarFileInfo" node holds the "Translation" list. Keys compare without regard
// to ASCII case. Pure functions; any thread may call.

#ifndef WIN_VERSION_BLOCK_H_
#define WIN_VERSION_BLOCK_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win/last_error.h"

namespace win {

using UINT = std::uint32_t;

inline constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature = kFixedFileInfoSignature;
  DWORD dwStrucVersion = 0x00010000;
  DWORD dwFileVersionMS = 0;
  DWORD dwFileVersionLS = 0;
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0x3F;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
  DWORD dwFileType = 1;         // VFT_APP
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

struct VersionStringTable {
  std::uint16_t language;
  std::uint16_t code_page;
  std::vector<std::pair<std::u16string, std::u16string>> strings;  // name, value
};

struct VersionBlockDescription {
  VS_FIXEDFILEINFO fixed;
  bool has_fixed = true;
  std::vector<VersionStringTable> tables;
  // The translation list; each entry is (language, code page).
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
};

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockDescription& description);

// Walks `path` ("\\" for the fixed information, "\\VarFileInfo\\Translation", or
// "\\StringFileInfo\\<language><code page>\\<name>") from the root of `block`. True with the
// value and its length (units for texts, bytes otherwise) when the node exists and has a value.
// The walk stays inside the block's own length.
bool FindVersionBlockValue(const void* block, const char16_t* path, const void** value,
                           UINT* length);

}  // namespace win

#endif  // WIN_VERSION_BLOCK_H_
