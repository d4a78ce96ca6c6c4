// StyleValuePool: the per-thread home of the shared style values: the three CSS-wide keyword
// values, the identifier value of every keyword (made on first request), transparent, white and
// black, a bounded cache of other colours, the pooled integral numbers 0..255 of the pixel,
// percentage and number units, the pooled font family names, and the 128 transform lists made
// lately (RecentTransformList).
//
//   StyleValuePool& pool = StyleValuePool::Instance();
//   const StyleValue* automatic = pool.GetIdentifierStyleValue(kKeywordAuto);   // shared
//   const NumericStyleValue* zero = pool.CreateNumeric(0, kUnitPixels);          // shared
//
// The pool is a collected object rooted for its thread's life; values it hands out must stay on
// that thread. Caches that must stay small empty themselves when they pass their bound (the
// colour cache above 512 entries, the family names above kFamilyNameCacheLimit).

#ifndef ENGINE_CSS_VALUES_STYLE_VALUE_POOL_H_
#define ENGINE_CSS_VALUES_STYLE_VALUE_POOL_H_

#include <stdint.h>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

// A transform list made lately with the tokens it was read from, as the transform grammar keys
// them (ConsumeTransformList): sheets repeat their transforms (in keyframes, and a prefixed
// declaration beside the standard one), and a repeat gets the value made the first time. A
// value is never changed once made, so one serves every declaration that reads the same.
struct RecentTransformList {
  static constexpr uint32_t kMaxTokens = 16;
  // 0 for an empty slot.
  uint32_t token_count = 0;
  int32_t parser_mode = 0;
  uint64_t hash = 0;
  uint32_t headers[kMaxTokens];
  uint64_t payloads[kMaxTokens];
  const StyleValue* list = nullptr;
};

class StyleValuePool {
 public:
  static constexpr uint32_t kIdentifierSlots = kKeywordCount + 1;
  static constexpr uint32_t kColorCacheLimit = 512;
  static constexpr uint32_t kFamilyNameCacheLimit = 1024;

  static StyleValuePool& Instance();

  const StyleValue* inherit_value() const { return inherit_; }
  const StyleValue* initial_value() const { return initial_; }
  const StyleValue* unset_value() const { return unset_; }
  // The CSS-wide value of keyword 1, 2 or 600 (null for other ids).
  const StyleValue* CssWideValue(int32_t keyword) const;

  // Traps for ids outside 0..kKeywordCount.
  const IdentifierStyleValue* GetIdentifierStyleValue(int32_t keyword);
  const ColorStyleValue* GetColorStyleValue(uint32_t color);
  // The only general maker of numeric values: infinities become 0; integral 0..255 of units 1
  // and 30 (given unit 30), 2 and 5 are shared, everything else (NaN included) is fresh.
  const NumericStyleValue* CreateNumeric(double value, int32_t unit);
  // The shared family value of a name (a new value each time for the null name).
  const FontFamilyValue* FontFamilyNameValue(const RefString& name);
  uint32_t color_cache_size() const { return colors_.size(); }
  uint32_t family_cache_size() const { return families_.size(); }
  // The text cache of numeric values (NumericStyleValue::ToText): the text stored for `value`,
  // or null. Entries are held weakly: one goes with its value at the collection that finds the
  // value dead.
  const RefString* FindNumericText(const NumericStyleValue* value) const;
  // Stores `text` for `value`, replacing an older entry of the same address.
  void StoreNumericText(const NumericStyleValue* value, RefString text);
  uint32_t numeric_text_cache_size() const { return numeric_texts_.size(); }
  // The slot of the recent transform lists for a key's hash (its top bits pick the slot); the
  // caller compares the key and overwrites the slot at will.
  static constexpr uint32_t kRecentTransformSlotBits = 7;
  static constexpr uint32_t kRecentTransformSlots = 1u << kRecentTransformSlotBits;
  RecentTransformList& RecentTransformSlot(uint64_t hash) {
    return recent_transforms_[hash >> (64 - kRecentTransformSlotBits)];
  }

  void Trace(GcTracer* tracer) const;
  StyleValuePool();
  ~StyleValuePool();

 private:
  const CssWideKeywordValue* inherit_;
  const CssWideKeywordValue* initial_;
  const CssWideKeywordValue* unset_;
  const ColorStyleValue* transparent_;
  const ColorStyleValue* white_;
  const ColorStyleValue* black_;
  const IdentifierStyleValue* identifiers_[kIdentifierSlots] = {};
  const NumericStyleValue* pixels_[256] = {};
  const NumericStyleValue* percentages_[256] = {};
  const NumericStyleValue* numbers_[256] = {};
  IntHashMap<const ColorStyleValue*> colors_;
  OpenHashTable<RefStringKeyTraits, const FontFamilyValue*> families_;
  GcOpenHashTable<PointerKeyTraits<const NumericStyleValue>, RefString> numeric_texts_;
  RecentTransformList recent_transforms_[kRecentTransformSlots];
};

// A colour keyword's colour (named colours; others are resolved by their users).
bool ColorForColorKeyword(int32_t keyword, uint32_t* color);
// A system colour keyword's colour (activeborder to windowtext) from the desktop's current
// colours; false for every other keyword.
bool SystemColorForKeyword(int32_t keyword, uint32_t* color);
// A named colour, else a system colour.
bool StyleColorFromKeyword(int32_t keyword, uint32_t* color);
const RefString& KeywordNameString(int32_t keyword);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_STYLE_VALUE_POOL_H_
