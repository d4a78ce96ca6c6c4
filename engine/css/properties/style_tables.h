// The style system's fixed tables, generated from engine/css/properties/style_properties.data by
// tools/gen-style-tables: property and keyword names with their perfect hashes, the per-property
// attributes (inherited, enabled, assignable, grammar family, own grammar, keyword-only sets),
// the shorthand and longhand lists, the unit suffixes, the at-rule names and the media features.
// Also the process-wide runtime switches that some of them consult.
//
//   int32_t id = engine::StylePropertyIdFromName("Margin-Top", 10);   // kPropertyMarginTop
//   engine::LonghandList list = engine::ShorthandLonghands(kPropertyMargin);   // 4 longhands
//   bool ok = engine::IsValidKeywordForProperty(kPropertyDisplay, kKeywordBlock, 0);
//
// The tables are constant data; the switches are atomics that any thread may read and tests may
// set (ScopedStyleSwitch). Everything else here may be called on any thread.

#ifndef ENGINE_CSS_PROPERTIES_STYLE_TABLES_H_
#define ENGINE_CSS_PROPERTIES_STYLE_TABLES_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/css/properties/style_ids.h"

namespace engine {

// --- Runtime switches (process-wide, read at every call) ---
bool IsStyleSwitchOn(StyleSwitch which);
void SetStyleSwitch(StyleSwitch which, bool on);

// Sets a switch for a scope, then restores it (tests).
class ScopedStyleSwitch {
 public:
  ScopedStyleSwitch(StyleSwitch which, bool on);
  ~ScopedStyleSwitch();
  ScopedStyleSwitch(const ScopedStyleSwitch&) = delete;
  ScopedStyleSwitch& operator=(const ScopedStyleSwitch&) = delete;

 private:
  StyleSwitch which_;
  bool saved_;
};

// --- Names ---
// The property id of a name (alias ids keep bit 0x200), 2 for a custom property name ("--" and
// anything after it), 0 for anything else: names longer than 40 code units, names with a code
// unit outside 1..126, unknown names and properties not enabled. Letter case is ignored.
int32_t StylePropertyIdFromName(const char* characters, uint32_t length);
int32_t StylePropertyIdFromName(const char16_t* characters, uint32_t length);
// The keyword id of a name, 0 when it names no keyword. Names of 2..42 code units are looked up;
// a longer name passed here is a caller's fault and traps (StyleToken::KeywordId never passes one).
int32_t StyleKeywordIdFromName(const char* characters, uint32_t length);
int32_t StyleKeywordIdFromName(const char16_t* characters, uint32_t length);

struct StyleNameText {
  const char* characters;
  uint32_t length;
};
// The lower-case name of keyword 1..833 (traps outside that range).
StyleNameText KeywordNameText(int32_t keyword);
// The name of property 3..424, or of an alias id (with bit 0x200); empty for other ids.
StyleNameText PropertyNameText(int32_t property);

// --- Property attributes (ids without the alias bit unless said otherwise) ---
bool IsInheritedProperty(int32_t property);
// Id 2 always; ids 0 and 1 never; 3..421 unless their switch is off; traps above 421 (without
// the alias bit).
bool IsPropertyEnabled(int32_t property);
// Whether a CSS-wide keyword may be stored for the longhand (descriptors refuse them).
bool IsAssignableLonghand(int32_t property);
bool IsShorthandProperty(int32_t property);
// Ids 3..421 whose property animates (has its own interpolation), and the alias ids (with bit
// 0x200) that do; false for every other id.
bool IsAnimatableProperty(int32_t id);
// The grammar family byte of ids 3..420 (42: no family).
int32_t PropertyGrammarFamily(int32_t property);
PropertyGrammar PropertyOwnGrammar(int32_t property);

// Keyword-only properties: the set of the table, with the switch rules of the data file.
bool IsKeywordOnlyProperty(int32_t property);
// Whether `keyword` alone is a valid value of the keyword-only `property` in `parser_mode`.
bool IsValidKeywordForProperty(int32_t property, int32_t keyword, int32_t parser_mode);
// The per-keyword parser-mode rule: every keyword is allowed in every mode.
bool IsKeywordAllowedInMode(int32_t keyword, int32_t parser_mode);

// --- Shorthands ---
struct LonghandList {
  const uint16_t* longhands = nullptr;
  uint32_t count = 0;
  uint32_t shorthand = 0;
};
// The longhands of a shorthand in their fixed order; the empty list for every other id.
LonghandList ShorthandLonghands(int32_t property);
// The shorthands that contain `longhand` (3..406), biggest first; at most 3.
struct ShorthandsOfLonghand {
  uint16_t shorthands[3] = {0, 0, 0};
  uint32_t count = 0;
};
ShorthandsOfLonghand MatchingShorthandsForLonghand(int32_t longhand);
// Where `shorthand` stands among the shorthands of `longhand` (3..406) when there are two or
// more of them, else 0: what a parsed entry of the longhand set through `shorthand` records.
uint32_t ShorthandIndexForLonghand(int32_t longhand, int32_t shorthand);

// --- Units ---
// The unit code of a unit suffix (ASCII case ignored), 0 when the text names no unit.
// The unit text of the quirky em (unit code 36): an em whose lengths carry the quirk flag, so
// that quirks-mode layout may drop the margins it gives. Only the default style sheet reads it.
inline constexpr char kQuirkyEmsUnitName[] = "_quirkem";
inline constexpr int32_t kQuirkyEmsUnitCode = 36;
int32_t UnitCodeFromName(const char* characters, uint32_t length);
int32_t UnitCodeFromName(const char16_t* characters, uint32_t length);
// The suffix written after a number of the unit ("" for 0, 1, 17, 30..35; 36 shares 3's).
const char* UnitSuffixText(int32_t unit);

// --- At-rules and rule types ---
struct AtRuleInfo {
  int32_t id = 0;
  bool block = false;
  int32_t allowed_low = 0;
  int32_t allowed_high = 0;
  int32_t builds = -1;
};
// The at-rule of a name (ASCII case ignored); id 0 when unknown.
AtRuleInfo AtRuleFromName(const char* characters, uint32_t length);
AtRuleInfo AtRuleFromName(const char16_t* characters, uint32_t length);
// The script-facing rule type of a rule type 0..10, 0 for others.
int32_t ScriptRuleTypeOf(int32_t rule_type);
const char* RuleTypeName(int32_t rule_type);

// --- Media features (positions 0..43 in name order) ---
inline constexpr uint16_t kMediaFeatureNoValue = 1;
inline constexpr uint16_t kMediaFeatureLength = 2;
inline constexpr uint16_t kMediaFeatureResolution = 4;
inline constexpr uint16_t kMediaFeatureInteger = 8;
inline constexpr uint16_t kMediaFeatureNumber = 16;
inline constexpr uint16_t kMediaFeatureZeroOrOne = 32;
inline constexpr uint16_t kMediaFeatureRatio = 64;
inline constexpr uint16_t kMediaFeatureKeyword = 128;
inline constexpr uint16_t kMediaFeatureViewportDependent = 256;
inline constexpr uint16_t kMediaFeatureDeviceDependent = 512;
inline constexpr int32_t kMediaFeatureCount = 44;
// The position of a lower-case feature name, -1 when unknown.
int32_t MediaFeaturePosition(const char* characters, uint32_t length);
const char* MediaFeatureName(int32_t position);
uint16_t MediaFeatureGroups(int32_t position);
bool MediaFeatureAcceptsKeyword(int32_t position, int32_t keyword);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_TABLES_H_
