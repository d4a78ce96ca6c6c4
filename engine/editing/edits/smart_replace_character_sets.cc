#include "engine/editing/edits/smart_replace_character_sets.h"

#include <string_view>

#include "base/check/check.h"
#include "engine/heap/ref_string.h"

namespace engine {
namespace {

// White space of every kind.
constexpr std::u16string_view kBasePattern = u"[[:White_Space:]]";
// The blocks of scripts written without spaces between words, both ends included.
constexpr UChar32 kNoSpaceRanges[][2] = {
    {0x1100, 0x1200}, {0x2E80, 0x2FE0}, {0x2FF0, 0x31C0}, {0x3200, 0xA4D0},   {0xAC00, 0xD7AF},
    {0xF900, 0xFA60}, {0xFE30, 0xFE50}, {0xFF00, 0xFFF0}, {0x20000, 0x2A6D7}, {0x2F800, 0x2FA1E},
};
// After these no space is put before the inserted content: openings and joiners.
constexpr char kPreviousCharacters[] = "([\"'#$/-`{";
// Before these no space is put after it: closings and joiners; every punctuation mark too.
constexpr char kNextCharacters[] = ")].,;:?'!\"%*-/}";
constexpr std::u16string_view kNextPattern = u"[[:P:]]";

USet* OpenPattern(std::u16string_view pattern) {
  static_assert(sizeof(UChar) == sizeof(char16_t));
  UErrorCode status = U_ZERO_ERROR;
  USet* set = uset_openPattern(reinterpret_cast<const UChar*>(pattern.data()),
                               static_cast<int32_t>(pattern.size()), &status);
  KILN_CHECK(U_SUCCESS(status) && set != nullptr, "a fixed character set pattern did not parse");
  return set;
}

// Adds the characters of `text`, one UTF-16 code unit at a time.
void AddCharacters(USet* set, const char* text) {
  RefString characters;
  MakeRefString(&characters, text);
  for (uint32_t i = 0; i < characters.Length(); ++i) uset_add(set, characters[i]);
}

USet* Build(bool is_previous_character) {
  USet* set = OpenPattern(kBasePattern);
  for (const auto& range : kNoSpaceRanges) uset_addRange(set, range[0], range[1]);
  if (is_previous_character) {
    AddCharacters(set, kPreviousCharacters);
  } else {
    AddCharacters(set, kNextCharacters);
    USet* punctuation = OpenPattern(kNextPattern);
    uset_addAll(set, punctuation);
    uset_close(punctuation);
  }
  return set;
}

}  // namespace

const USet* SmartReplaceCharacterSet(bool is_previous_character) {
  static USet* previous_set = nullptr;
  static USet* next_set = nullptr;
  USet*& set = is_previous_character ? previous_set : next_set;
  if (set == nullptr) set = Build(is_previous_character);
  return set;
}

}  // namespace engine
