#include "engine/css/properties/style_tables.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "base/check/check.h"
#include "engine/css/properties/internal/style_name_hashes.h"
#include "engine/css/properties/internal/style_tables_data.h"

namespace engine {

namespace internal {

// The name hash (see LowerCaseAndHash) takes the lower-cased name eight bytes at a time,
// little-endian, the last word padded with zero bytes, then its length; tools/gen-style-tables
// computes the same to search the tables' seeds.
inline uint64_t MixNameWord(uint64_t h, uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}
inline uint64_t FinishNameHash(uint64_t h, uint32_t length) {
  h ^= length;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace internal

namespace {

using namespace internal;

std::atomic<uint8_t>* Switches() {
  static std::atomic<uint8_t> switches[kStyleSwitchCount] = {};
  static bool initialised = [] {
    for (int32_t i = 0; i < kStyleSwitchCount; ++i) switches[i].store(kSwitchDefaults[i]);
    return true;
  }();
  (void)initialised;
  return switches;
}

bool SwitchNumberOn(uint32_t number) {
  return number == 0 || Switches()[number].load(std::memory_order_relaxed) != 0;
}

// Lower-cases a name of code units 1..126 into `buffer`; false for any other code unit.
template <typename Char>
bool LowerCaseAscii(const Char* characters, uint32_t length, char* buffer) {
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(characters[i]);
    if (c == 0 || c > 126) return false;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    buffer[i] = static_cast<char>(c);
  }
  buffer[length] = '\0';
  return true;
}

constexpr uint64_t kEveryByte01 = 0x0101010101010101ull;
constexpr uint64_t kEveryByte80 = 0x8080808080808080ull;

// The `count` (1..8) bytes at `bytes` as the low bytes of a word, the rest 0. Reads no byte past
// the name: the input may end right after it.
inline uint64_t LoadNameWord(const uint8_t* bytes, uint32_t count) {
  uint64_t word = 0;
  if (count >= 8) {
    memcpy(&word, bytes, 8);
  } else if (count >= 4) {
    uint32_t low;
    uint32_t high;
    memcpy(&low, bytes, 4);
    memcpy(&high, bytes + count - 4, 4);
    word = low | (uint64_t{high} << ((count - 4) * 8));
  } else if (count >= 2) {
    uint16_t low;
    uint16_t high;
    memcpy(&low, bytes, 2);
    memcpy(&high, bytes + count - 2, 2);
    word = low | (uint64_t{high} << ((count - 2) * 8));
  } else {
    word = bytes[0];
  }
  return word;
}

// Lower-cases a name of code units below 128 into `buffer` (room for the length rounded up to 8)
// eight units at a time and sets `hash` to its name hash with `seed`; false for a name with a
// unit from 128 up. A NUL or DEL stays as it is: the caller's comparison with the table's name,
// which has neither, refuses it. Optimization: every declaration's property name and every
// identifier's first keyword lookup comes here; a word at a time does the check, the case and
// the hash in one pass.
bool LowerCaseAndHash(const uint8_t* characters, uint32_t length, uint32_t seed, char* buffer,
                      uint64_t* hash) {
  uint64_t h = 0xCBF29CE484222325ull ^ seed;
  for (uint32_t at = 0; at < length; at += 8) {
    uint64_t word = LoadNameWord(characters + at, std::min<uint32_t>(8, length - at));
    if ((word & kEveryByte80) != 0) return false;
    // Every byte is below 0x80, so neither sum carries into the next byte.
    uint64_t upper =
        (word + kEveryByte01 * (0x80 - 'A')) & ~(word + kEveryByte01 * (0x7F - 'Z')) & kEveryByte80;
    word |= upper >> 2;
    memcpy(buffer + at, &word, 8);
    h = MixNameWord(h, word);
  }
  *hash = FinishNameHash(h, length);
  return true;
}

// The same for 16-bit units: narrowed first, when every unit is below 128.
bool LowerCaseAndHash(const char16_t* characters, uint32_t length, uint32_t seed, char* buffer,
                      uint64_t* hash) {
  uint8_t narrow[48];
  if (length > sizeof(narrow)) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (characters[i] >= 0x80) return false;
    narrow[i] = static_cast<uint8_t>(characters[i]);
  }
  return LowerCaseAndHash(narrow, length, seed, buffer, hash);
}
inline bool LowerCaseAndHash(const char* characters, uint32_t length, uint32_t seed, char* buffer,
                             uint64_t* hash) {
  return LowerCaseAndHash(reinterpret_cast<const uint8_t*>(characters), length, seed, buffer, hash);
}

// The slot of a name's hash. The parameters are a template argument so that both remainders
// divide by constants (a multiplication each, not a division).
template <const NameHashParameters& kParameters>
int32_t HashSlot(const uint16_t* displacements, uint64_t h) {
  uint32_t bucket = static_cast<uint32_t>(h >> 40) % kParameters.buckets;
  uint64_t base = h & 0xFFFFFFFFu;
  return static_cast<int32_t>((base + displacements[bucket]) % kParameters.slots);
}

template <typename Char>
int32_t PropertyIdFromName(const Char* characters, uint32_t length) {
  if (length == 0) return 0;
  if (length >= 2 && characters[0] == '-' && characters[1] == '-') return kPropertyVariable;
  // No property name is longer than 34.
  if (length > 34) return 0;
  char buffer[40];
  uint64_t h;
  if (!LowerCaseAndHash(characters, length, kPropertyHash.seed, buffer, &h)) return 0;
  int32_t slot = HashSlot<kPropertyHash>(kPropertyHashDisplacements, h);
  int32_t index = kPropertyHashSlots[slot];
  if (index < 0) return 0;
  const PropertyNameEntry& entry = kPropertyNameEntries[index];
  if (entry.length != length || memcmp(entry.name, buffer, length) != 0) return 0;
  if (!IsPropertyEnabled(entry.id & ~kPropertyIdAliasBit)) return 0;
  return entry.id;
}

template <typename Char>
int32_t KeywordIdFromName(const Char* characters, uint32_t length) {
  KILN_CHECK(length <= 42, "keyword names are looked up up to 42 code units");
  if (length < 2) return 0;
  char buffer[48];
  uint64_t h;
  if (!LowerCaseAndHash(characters, length, kKeywordHash.seed, buffer, &h)) return 0;
  int32_t slot = HashSlot<kKeywordHash>(kKeywordHashDisplacements, h);
  int32_t index = kKeywordHashSlots[slot];
  if (index < 0) return 0;
  if (kKeywordNameLengths[index] != length ||
      memcmp(kKeywordNamePool + kKeywordNameOffsets[index], buffer, length) != 0) {
    return 0;
  }
  return index + 1;
}

// The quirky em's name as a unit word (see kUnitNameWords).
constexpr uint64_t QuirkyEmsUnitWord() {
  uint64_t word = 0;
  for (uint32_t i = 0; i + 1 < sizeof(kQuirkyEmsUnitName); ++i) {
    word |= uint64_t{static_cast<uint8_t>(kQuirkyEmsUnitName[i])} << (8 * i);
  }
  return word;
}
static_assert(sizeof(kQuirkyEmsUnitName) - 1 <= 8, "the quirky em's name fits in a unit word");

// The lower-cased unit word of a name of 1..8 units; false for a unit from 128 up.
bool LowerCaseUnitWord(const uint8_t* characters, uint32_t length, uint64_t* word) {
  uint64_t w = LoadNameWord(characters, length);
  if ((w & kEveryByte80) != 0) return false;
  // Every byte is below 0x80, so neither sum carries into the next byte.
  w |= ((w + kEveryByte01 * (0x80 - 'A')) & ~(w + kEveryByte01 * (0x7F - 'Z')) & kEveryByte80) >> 2;
  *word = w;
  return true;
}
bool LowerCaseUnitWord(const char16_t* characters, uint32_t length, uint64_t* word) {
  uint8_t narrow[8];
  for (uint32_t i = 0; i < length; ++i) {
    if (characters[i] >= 0x80) return false;
    narrow[i] = static_cast<uint8_t>(characters[i]);
  }
  return LowerCaseUnitWord(narrow, length, word);
}
bool LowerCaseUnitWord(const char* characters, uint32_t length, uint64_t* word) {
  return LowerCaseUnitWord(reinterpret_cast<const uint8_t*>(characters), length, word);
}

// Optimization: every dimension token comes here; the name is lower-cased into one word and
// compared with each suffix's word, with no string comparison. A NUL or DEL in the name matches
// no suffix: the words differ, or (for a trailing NUL) the lengths do.
template <typename Char>
int32_t UnitFromName(const Char* characters, uint32_t length) {
  if (length == 0 || length > 8) return 0;
  uint64_t word;
  if (!LowerCaseUnitWord(characters, length, &word)) return 0;
  // The quirky em shares its suffix with the em; the default style sheet names it by a text of
  // its own (the value consumers refuse it in every other sheet).
  if (word == QuirkyEmsUnitWord() && length == sizeof(kQuirkyEmsUnitName) - 1) {
    return kQuirkyEmsUnitCode;
  }
  for (const UnitNameWord& unit : kUnitNameWords) {
    if (unit.word == word && unit.length == length) return unit.code;
  }
  return 0;
}

template <typename Char>
AtRuleInfo AtRuleFrom(const Char* characters, uint32_t length) {
  AtRuleInfo info;
  if (length == 0 || length > 20) return info;
  char buffer[21];
  if (!LowerCaseAscii(characters, length, buffer)) return info;
  for (uint32_t i = 0; i < kAtRuleCount; ++i) {
    const AtRuleRecord& rule = kAtRules[i];
    if (rule.length == length && memcmp(rule.name, buffer, length) == 0) {
      info.id = rule.id;
      info.block = rule.block;
      info.allowed_low = rule.allowed_low;
      info.allowed_high = rule.allowed_high;
      info.builds = rule.builds;
      return info;
    }
  }
  return info;
}

bool InSet(const KeywordSetRecord& set, int32_t keyword) {
  // The ids are sorted: a binary search over a handful of entries.
  const int16_t* first = kKeywordSetIds + set.begin;
  const int16_t* last = kKeywordSetIds + set.end;
  while (first < last) {
    const int16_t* middle = first + (last - first) / 2;
    if (*middle == keyword) return true;
    if (*middle < keyword) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return false;
}

}  // namespace

bool IsStyleSwitchOn(StyleSwitch which) { return SwitchNumberOn(static_cast<uint32_t>(which)); }

void SetStyleSwitch(StyleSwitch which, bool on) {
  Switches()[static_cast<uint32_t>(which)].store(on ? 1 : 0, std::memory_order_relaxed);
}

ScopedStyleSwitch::ScopedStyleSwitch(StyleSwitch which, bool on)
    : which_(which), saved_(IsStyleSwitchOn(which)) {
  SetStyleSwitch(which, on);
}

ScopedStyleSwitch::~ScopedStyleSwitch() { SetStyleSwitch(which_, saved_); }

int32_t StylePropertyIdFromName(const char* characters, uint32_t length) {
  return PropertyIdFromName(characters, length);
}
int32_t StylePropertyIdFromName(const char16_t* characters, uint32_t length) {
  return PropertyIdFromName(characters, length);
}
int32_t StyleKeywordIdFromName(const char* characters, uint32_t length) {
  return KeywordIdFromName(characters, length);
}
int32_t StyleKeywordIdFromName(const char16_t* characters, uint32_t length) {
  return KeywordIdFromName(characters, length);
}

StyleNameText KeywordNameText(int32_t keyword) {
  KILN_CHECK(keyword >= 1 && keyword <= kKeywordCount, "keyword id out of range");
  return {kKeywordNamePool + kKeywordNameOffsets[keyword - 1], kKeywordNameLengths[keyword - 1]};
}

StyleNameText PropertyNameText(int32_t property) {
  // Entries 0..418 are the properties in id order; the aliases follow.
  if (property >= kFirstPropertyId && property <= kLastPropertyId) {
    const PropertyNameEntry& entry = kPropertyNameEntries[property - kFirstPropertyId];
    return {entry.name, entry.length};
  }
  for (uint32_t i = kLastPropertyId - kFirstPropertyId + 1; i < kPropertyNameEntryCount; ++i) {
    if (kPropertyNameEntries[i].id == property) {
      return {kPropertyNameEntries[i].name, kPropertyNameEntries[i].length};
    }
  }
  return {"", 0};
}

bool IsInheritedProperty(int32_t property) {
  property &= ~kPropertyIdAliasBit;
  if (property == kPropertyVariable) return true;
  if (property < kFirstPropertyId || property > kLastPropertyId) return false;
  return (kPropertyFlags[property] & kPropertyFlagInherited) != 0;
}

bool IsPropertyEnabled(int32_t property) {
  if (property == kPropertyVariable) return true;
  if (property < kFirstPropertyId) return false;
  KILN_CHECK(property <= kLastPropertyId, "property id out of range");
  return SwitchNumberOn(kPropertySwitch[property]);
}

bool IsAssignableLonghand(int32_t property) {
  property &= ~kPropertyIdAliasBit;
  if (property < kFirstPropertyId || property > kLastPropertyId) return false;
  return (kPropertyFlags[property] & (kPropertyFlagDescriptor | kPropertyFlagShorthand)) == 0;
}

bool IsAnimatableProperty(int32_t id) {
  if ((id & kPropertyIdAliasBit) != 0) {
    return std::binary_search(kAnimatableAliasIds, kAnimatableAliasIds + kAnimatableAliasCount,
                              static_cast<int16_t>(id));
  }
  if (id < kFirstPropertyId || id > kLastPropertyId) return false;
  return (kPropertyFlags[id] & kPropertyFlagAnimatable) != 0;
}

bool IsShorthandProperty(int32_t property) { return ShorthandLonghands(property).count != 0; }

int32_t PropertyGrammarFamily(int32_t property) {
  if (property < kFirstPropertyId || property > 420) return 42;
  return kPropertyFamily[property - kFirstPropertyId];
}

PropertyGrammar PropertyOwnGrammar(int32_t property) {
  if (property < 0 || property > kLastPropertyId) return PropertyGrammar::kNone;
  return static_cast<PropertyGrammar>(kPropertyGrammarOf[property]);
}

bool IsKeywordOnlyProperty(int32_t property) {
  if (property < 16 || property > 418) return false;
  uint8_t set = kPropertyKeywordSet[property];
  if (set == kNoKeywordSet) return false;
  uint8_t unless = kKeywordSets[set].unless_switch;
  return unless == 0 || !SwitchNumberOn(unless);
}

bool IsKeywordAllowedInMode(int32_t, int32_t) { return true; }

bool IsValidKeywordForProperty(int32_t property, int32_t keyword, int32_t parser_mode) {
  if (keyword == 0) return false;
  if (!IsKeywordAllowedInMode(keyword, parser_mode)) return false;
  if (property < 16 || property > 418) return false;
  uint8_t set = kPropertyKeywordSet[property];
  if (set == kNoKeywordSet) return false;
  if (InSet(kKeywordSets[set], keyword)) return true;
  for (const GatedKeyword* gated = kGatedKeywords; gated->set != kNoKeywordSet; ++gated) {
    if (gated->set == set && gated->keyword == keyword && SwitchNumberOn(gated->switch_number)) {
      return true;
    }
  }
  return false;
}

LonghandList ShorthandLonghands(int32_t property) {
  if (property == kPropertyTextDecoration && !IsStyleSwitchOn(StyleSwitch::kTextDecorationLevel3)) {
    return {};
  }
  if (property < kFirstPropertyId || property > kLastPropertyId ||
      (kPropertyFlags[property] & kPropertyFlagShorthand) == 0) {
    return {};
  }
  // Optimization: every declaration of a shorthand comes here; the place of each shorthand's
  // record is found once, not by a walk over the records per call.
  static const std::array<int16_t, kLastPropertyId + 1> record_of_property = [] {
    KILN_CHECK(kShorthandCount <= INT16_MAX, "shorthand records are placed in 16 bits");
    std::array<int16_t, kLastPropertyId + 1> places;
    places.fill(-1);
    // From the last record down, so that the first record of an id is the one kept.
    for (uint32_t i = kShorthandCount; i-- > 0;) {
      if (kShorthands[i].id <= kLastPropertyId) places[kShorthands[i].id] = static_cast<int16_t>(i);
    }
    return places;
  }();
  int16_t place = record_of_property[property];
  if (place < 0) return {};
  const ShorthandRecord& record = kShorthands[place];
  return {kLonghandIds + record.first, record.count, record.id};
}

ShorthandsOfLonghand MatchingShorthandsForLonghand(int32_t longhand) {
  KILN_CHECK(longhand >= kFirstPropertyId && longhand <= 406, "longhand id out of range");
  const ShorthandCase& shorthand_case = kShorthandCases[kShorthandCaseOfLonghand[longhand - 3]];
  ShorthandsOfLonghand result;
  result.count = shorthand_case.count;
  for (uint32_t i = 0; i < shorthand_case.count; ++i) {
    result.shorthands[i] = shorthand_case.shorthands[i];
  }
  return result;
}

uint32_t ShorthandIndexForLonghand(int32_t longhand, int32_t shorthand) {
  KILN_CHECK(longhand >= kFirstPropertyId && longhand <= 406, "longhand id out of range");
  // Optimization: read in the table, not through a copy of the list: every longhand that a
  // shorthand declaration sets asks.
  const ShorthandCase& shorthand_case = kShorthandCases[kShorthandCaseOfLonghand[longhand - 3]];
  if (shorthand_case.count < 2) return 0;
  uint32_t index = 0;
  for (uint32_t i = 0; i < shorthand_case.count; ++i) {
    if (shorthand_case.shorthands[i] == shorthand) index = i;
  }
  return index;
}

int32_t UnitCodeFromName(const char* characters, uint32_t length) {
  return UnitFromName(characters, length);
}
int32_t UnitCodeFromName(const char16_t* characters, uint32_t length) {
  return UnitFromName(characters, length);
}

const char* UnitSuffixText(int32_t unit) {
  for (uint32_t i = 0; i < kUnitCount; ++i) {
    if (kUnits[i].code == unit) return kUnits[i].suffix;
  }
  return "";
}

AtRuleInfo AtRuleFromName(const char* characters, uint32_t length) {
  return AtRuleFrom(characters, length);
}
AtRuleInfo AtRuleFromName(const char16_t* characters, uint32_t length) {
  return AtRuleFrom(characters, length);
}

int32_t ScriptRuleTypeOf(int32_t rule_type) {
  for (uint32_t i = 0; i < kRuleTypeCount; ++i) {
    if (kRuleTypes[i].number == rule_type) return kRuleTypes[i].script_type;
  }
  return 0;
}

const char* RuleTypeName(int32_t rule_type) {
  for (uint32_t i = 0; i < kRuleTypeCount; ++i) {
    if (kRuleTypes[i].number == rule_type) return kRuleTypes[i].name;
  }
  return "";
}

int32_t MediaFeaturePosition(const char* characters, uint32_t length) {
  // 44 names in sorted order: a binary search.
  int32_t low = 0;
  int32_t high = kMediaFeatureCount;
  while (low < high) {
    int32_t middle = (low + high) / 2;
    const char* name = kMediaFeatures[middle].name;
    size_t name_length = strlen(name);
    int compare = memcmp(name, characters, name_length < length ? name_length : length);
    if (compare == 0) {
      compare = name_length < length ? -1 : (name_length > length ? 1 : 0);
    }
    if (compare == 0) return middle;
    if (compare < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return -1;
}

const char* MediaFeatureName(int32_t position) {
  KILN_CHECK(position >= 0 && position < kMediaFeatureCount, "media feature out of range");
  return kMediaFeatures[position].name;
}

uint16_t MediaFeatureGroups(int32_t position) {
  KILN_CHECK(position >= 0 && position < kMediaFeatureCount, "media feature out of range");
  return kMediaFeatures[position].groups;
}

bool MediaFeatureAcceptsKeyword(int32_t position, int32_t keyword) {
  const MediaFeatureRecord& feature = kMediaFeatures[position];
  if (keyword == 0 || (feature.groups & kMediaFeatureKeyword) == 0) return false;
  if (!SwitchNumberOn(feature.keyword_switch)) return false;
  for (uint32_t i = 0; i < feature.keyword_count; ++i) {
    if (feature.keywords[i] == keyword) return true;
  }
  return false;
}

}  // namespace engine
