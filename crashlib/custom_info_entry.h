// CustomInfoEntry: one annotation a process registers with the crash-report service, and
// CustomInfo, the view of a process's entries that the dump client reads.
//
//   std::vector<crashlib::CustomInfoEntry> entries = {
//       crashlib::MakeCustomInfoEntry(u"version", u"1.2.3")};
//   crashlib::CustomInfo info{entries.data(), entries.size()};
//   crashlib::EntryFieldText(entries[0].name);   // u"version"
//
// An entry is 256 bytes: a name and a value of 64 UTF-16 units each, every text ending at its
// first zero unit within its field (a field without one holds 64 units of text). Entries are
// plain values; CustomInfo does not own what it points at.

#ifndef CRASHLIB_CUSTOM_INFO_ENTRY_H_
#define CRASHLIB_CUSTOM_INFO_ENTRY_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace crashlib {

inline constexpr size_t kCustomInfoFieldUnits = 64;

struct CustomInfoEntry {
  char16_t name[kCustomInfoFieldUnits];
  char16_t value[kCustomInfoFieldUnits];
};
static_assert(sizeof(CustomInfoEntry) == 256);

struct CustomInfo {
  const CustomInfoEntry* entries = nullptr;
  uint64_t count = 0;
};

// An entry whose texts are cut to 63 units, so that each ends in a zero unit.
CustomInfoEntry MakeCustomInfoEntry(std::u16string_view name, std::u16string_view value);

// The text of a field: its units up to the first zero, at most 64.
std::u16string EntryFieldText(const char16_t (&field)[kCustomInfoFieldUnits]);

}  // namespace crashlib

#endif  // CRASHLIB_CUSTOM_INFO_ENTRY_H_
