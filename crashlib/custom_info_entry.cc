/*
 * Packs texts into fixed-width entries and reads a field back up to its first zero unit.
 */
#include "crashlib/custom_info_entry.h"

#include <algorithm>

namespace crashlib {

CustomInfoEntry MakeCustomInfoEntry(std::u16string_view name, std::u16string_view value) {
  // Zeroed first, so the cut copies end in a zero: of 70 units, 63 are kept and the last stays
  // zero.
  CustomInfoEntry entry = {};
  const size_t name_units = std::min(name.size(), kCustomInfoFieldUnits - 1);
  const size_t value_units = std::min(value.size(), kCustomInfoFieldUnits - 1);
  std::copy_n(name.data(), name_units, entry.name);
  std::copy_n(value.data(), value_units, entry.value);
  return entry;
}

std::u16string EntryFieldText(const char16_t (&field)[kCustomInfoFieldUnits]) {
  const char16_t* end = std::find(field, field + kCustomInfoFieldUnits, u'\0');
  return std::u16string(field, end);
}

}  // namespace crashlib
