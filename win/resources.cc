/*
 * Answers resource lookups for the running executable with a single version block. FindResourceW
 * hands out a fixed handle, LoadResource turns that handle into the address of the block's bytes,
 * and LockResource passes the address through. The bytes are built on first use and shared by
 * later calls, so the pointers stay valid until the process ends.
 */
#include "win/resources.h"

#include "win/version_block.h"

namespace win {

namespace {

// The executable's version: 0.1.0.0, written in US English with the Unicode code page.
constexpr std::uint16_t kLanguage = 0x0409;
constexpr std::uint16_t kCodePage = 1200;

std::vector<std::uint8_t>* MakeExecutableVersionBlock() {
  VersionBlockDescription description;
  // The high word is the major number and the low word the minor, so 0x00000001 reads 0.1. The
  // version strings below repeat these numbers and must change with them.
  description.fixed.dwFileVersionMS = 0x00000001;
  description.fixed.dwFileVersionLS = 0x00000000;
  description.fixed.dwProductVersionMS = 0x00000001;
  description.fixed.dwProductVersionLS = 0x00000000;
  description.tables.push_back({kLanguage,
                                kCodePage,
                                {{u"CompanyName", u"Kiln"},
                                 {u"FileDescription", u"Kiln desktop application runtime"},
                                 {u"FileVersion", u"0.1.0.0"},
                                 {u"InternalName", u"kiln"},
                                 {u"LegalCopyright", u"Kiln authors"},
                                 {u"OriginalFilename", u"kiln"},
                                 {u"ProductName", u"Kiln"},
                                 {u"ProductVersion", u"0.1.0.0"},
                                 {u"ReleaseBuild", u"0"}}});
  description.translations.push_back({kLanguage, kCodePage});
  return new std::vector<std::uint8_t>(BuildVersionBlock(description));
}

// The one resource there is; its handle is its address.
int g_version_resource;

// The address serves as a unique non-null token; the int behind it is not read.
HRSRC VersionResource() { return reinterpret_cast<HRSRC>(&g_version_resource); }

}  // namespace

const std::vector<std::uint8_t>& ExecutableVersionBlock() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const std::vector<std::uint8_t>* block = MakeExecutableVersionBlock();  // never freed
  return *block;
}

HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type) {
  // Name and type are compared as pointer values, not read as text.
  if ((module == nullptr || module == GetModuleHandleW(nullptr)) && type == kRtVersion &&
      name == MakeIntResource(1)) {
    return VersionResource();
  }
  SetLastError(kErrorResourceTypeNotFound);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (resource != VersionResource()) return nullptr;
  return const_cast<std::uint8_t*>(ExecutableVersionBlock().data());
}

const void* LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource == VersionResource() ? static_cast<DWORD>(ExecutableVersionBlock().size()) : 0;
}

}  // namespace win
