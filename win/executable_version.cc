/*
 * Builds the program's version block from a description filled in here and hands out one shared,
 * read-only copy. The accessor runs the builder on its first call; later calls return the same
 * bytes.
 */
#include "win/executable_version.h"

#include "win/version_block.h"

namespace win {

namespace {

// The executable's version: 0.1.0.0, written in US English with the Unicode code page.
constexpr std::uint16_t kLanguage = 0x0409;
constexpr std::uint16_t kCodePage = 1200;

std::vector<std::uint8_t>* MakeExecutableVersionBlock() {
  VersionBlockDescription description;
  // Each 32-bit half holds two 16-bit parts, the higher first: 0x00000001 is 0 and 1, and the zero
  // low half adds .0.0. The version strings below repeat this number as text, so change them
  // together.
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
  // Names the same language and code page pair as the string table, which is how readers of
  // version data find that table.
  description.translations.push_back({kLanguage, kCodePage});
  return new std::vector<std::uint8_t>(BuildVersionBlock(description));
}

}  // namespace

const std::vector<std::uint8_t>& ExecutableVersionBlock() {
  static const std::vector<std::uint8_t>* block = MakeExecutableVersionBlock();  // never freed
  return *block;
}

}  // namespace win
