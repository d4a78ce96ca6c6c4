#include "runtime_base/markup/character_references.h"

#include <string.h>

#include <algorithm>
#include <iterator>

namespace runtime_base {
namespace {

constexpr NamedCharacterReference kTable[] = {
#include "runtime_base/markup/named_character_references.inc"
};

// The C1 controls of numeric references and the characters windows-1252 puts there; 0 keeps the
// control.
constexpr uint16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

const NamedCharacterReference* NamedCharacterReferences(size_t* count) {
  *count = std::size(kTable);
  return kTable;
}

CharacterReferenceMatcher::CharacterReferenceMatcher()
    : table_(kTable), begin_(0), end_(std::size(kTable)) {}

bool CharacterReferenceMatcher::Advance(char16_t c) {
  if (c == 0 || c >= 0x80) return false;
  // Entries sharing the taken prefix are contiguous and sorted by their next character (a name
  // that ends at the prefix first); those with `c` next form a sub-range.
  auto next = [this](const NamedCharacterReference& entry) {
    return static_cast<int>(static_cast<unsigned char>(entry.name[depth_]));
  };
  const NamedCharacterReference* first = table_ + begin_;
  const NamedCharacterReference* last = table_ + end_;
  int key = c;
  const NamedCharacterReference* low = std::partition_point(
      first, last, [&](const NamedCharacterReference& e) { return next(e) < key; });
  const NamedCharacterReference* high = std::partition_point(
      low, last, [&](const NamedCharacterReference& e) { return next(e) == key; });
  size_t begin = static_cast<size_t>(low - table_);
  size_t end = static_cast<size_t>(high - table_);
  if (begin == end) return false;
  begin_ = begin;
  end_ = end;
  ++depth_;
  // The shortest name sorts first: it is exact when it ends here.
  exact_ = table_[begin_].name[depth_] == 0 ? &table_[begin_] : nullptr;
  return true;
}

uint32_t NumericCharacterReferenceValue(uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
  if (code >= 0x80 && code <= 0x9F && kC1Replacements[code - 0x80] != 0) {
    return kC1Replacements[code - 0x80];
  }
  return code;
}

}  // namespace runtime_base
