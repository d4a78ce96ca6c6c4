// The record types of the generated style tables (style_tables_data.cc, written by
// tools/gen-style-tables). Only engine/css/properties/style_tables.cc reads them.

#ifndef ENGINE_CSS_PROPERTIES_INTERNAL_STYLE_TABLES_DATA_H_
#define ENGINE_CSS_PROPERTIES_INTERNAL_STYLE_TABLES_DATA_H_

#include <stdint.h>

namespace engine::internal {

// slot = (low 32 bits of the hash + displacement[(hash >> 40) % buckets]) % slots. The two
// hashes' parameters are constants of style_name_hashes.h.
struct NameHashParameters {
  uint32_t seed;
  uint32_t buckets;
  uint32_t slots;
};

struct PropertyNameEntry {
  const char* name;
  uint8_t length;
  int16_t id;  // alias bit included
};

// The ids of one keyword set are kKeywordSetIds[begin..end); `unless_switch` (non-zero) makes
// the property keyword-only only while that switch is off.
struct KeywordSetRecord {
  uint16_t begin;
  uint16_t end;
  uint8_t unless_switch;
};

struct GatedKeyword {
  uint8_t set;
  int16_t keyword;
  uint8_t switch_number;
};

struct ShorthandRecord {
  uint16_t id;
  uint16_t first;
  uint16_t count;
};

struct ShorthandCase {
  uint8_t count;
  uint16_t shorthands[3];
};

// A unit's suffix of up to eight bytes as a little-endian word, the rest 0.
struct UnitNameWord {
  uint64_t word;
  uint8_t length;
  uint8_t code;
};

struct UnitRecord {
  uint8_t code;
  const char* suffix;
  bool shared;
};

struct RuleTypeRecord {
  uint8_t number;
  const char* name;
  uint8_t script_type;
};

struct AtRuleRecord {
  uint8_t id;
  const char* name;
  uint8_t length;
  bool block;
  uint8_t allowed_low;
  uint8_t allowed_high;
  int8_t builds;
};

struct MediaFeatureRecord {
  const char* name;
  uint16_t groups;
  uint8_t keyword_count;
  int16_t keywords[4];
  uint8_t keyword_switch;
};

extern const char kKeywordNamePool[];
extern const uint16_t kKeywordNameOffsets[];
extern const uint8_t kKeywordNameLengths[];
extern const uint16_t kKeywordHashDisplacements[];
extern const int16_t kKeywordHashSlots[];
extern const PropertyNameEntry kPropertyNameEntries[];
extern const uint32_t kPropertyNameEntryCount;
extern const uint16_t kPropertyHashDisplacements[];
extern const int16_t kPropertyHashSlots[];
extern const uint8_t kPropertyFlags[];
// The alias ids (with the alias bit) that animate, ascending.
extern const int16_t kAnimatableAliasIds[];
extern const uint32_t kAnimatableAliasCount;
extern const uint8_t kPropertyFamily[];
extern const uint8_t kPropertyGrammarOf[];
extern const uint8_t kPropertySwitch[];
extern const uint8_t kPropertyKeywordSet[];
extern const int16_t kKeywordSetIds[];
extern const KeywordSetRecord kKeywordSets[];
extern const uint32_t kKeywordSetCount;
extern const GatedKeyword kGatedKeywords[];
extern const uint16_t kLonghandIds[];
extern const ShorthandRecord kShorthands[];
extern const uint32_t kShorthandCount;
extern const uint8_t kShorthandCaseOfLonghand[];
extern const ShorthandCase kShorthandCases[];
extern const uint8_t kSwitchDefaults[];
extern const UnitRecord kUnits[];
extern const uint32_t kUnitCount;
extern const RuleTypeRecord kRuleTypes[];
extern const uint32_t kRuleTypeCount;
extern const AtRuleRecord kAtRules[];
extern const uint32_t kAtRuleCount;
extern const MediaFeatureRecord kMediaFeatures[];
extern const uint32_t kMediaFeatureRecordCount;

inline constexpr uint8_t kPropertyFlagInherited = 1;
inline constexpr uint8_t kPropertyFlagDescriptor = 2;
inline constexpr uint8_t kPropertyFlagShorthand = 4;
inline constexpr uint8_t kPropertyFlagAnimatable = 8;
inline constexpr uint8_t kNoKeywordSet = 0xFF;

}  // namespace engine::internal

#endif  // ENGINE_CSS_PROPERTIES_INTERNAL_STYLE_TABLES_DATA_H_
