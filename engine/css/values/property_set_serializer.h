// PropertySetSerializer: writes a property set back as declaration text, folding longhands into
// their shorthands where the shorthand's text can be formed, and answers the text of one
// shorthand from its longhands (what a script reads for a shorthand that has no entry).
//
//   PropertySetSerializer serializer(*set);
//   RefString text = serializer.AsText();          // "margin: 1px 2px; color: red;"
//   RefString margin = serializer.GetShorthandValue(kPropertyMargin);   // "1px 2px"
//
// A null or empty shorthand text means the set cannot be written as that shorthand.
//
// The 'all' declaration: while nothing after it overrides it, the longhands it resets are left out
// (its own declaration speaks for them). When a later entry overrides it, the walk switches to
// expanded mode: every non-shorthand property from id 3 to 424 in id order, each reset property
// carrying the 'all' value unless the set has its own entry, folded into shorthands where
// possible; the set's custom properties and named declarations follow in set order.
//
// A stack object for one property set, dropped after use; it holds no references that outlive
// the set. Main thread only.

#ifndef ENGINE_CSS_VALUES_PROPERTY_SET_SERIALIZER_H_
#define ENGINE_CSS_VALUES_PROPERTY_SET_SERIALIZER_H_

#include <stdint.h>

#include "engine/css/properties/style_tables.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/ref_string.h"

namespace engine {

// One candidate of the walk: a set's entry, or in expanded mode a property that the 'all' entry
// resets.
struct SerializedProperty {
  const StyleValue* value = nullptr;
  uint32_t id = 0;
  bool important = false;

  static SerializedProperty FromEntry(const PropertySetEntry& entry) {
    return SerializedProperty{entry.value, static_cast<uint32_t>(entry.id()), entry.important()};
  }
};

// Properties from id 3 to 424, one bit each (bit id - 3).
class PropertyIdBits {
 public:
  static constexpr uint32_t kCount = 422;
  bool Has(uint32_t bit) const;
  void Add(uint32_t bit);

 private:
  uint64_t words_[7] = {};
};

class PropertySetSerializer {
 public:
  explicit PropertySetSerializer(const PropertySet& set);
  PropertySetSerializer(const PropertySetSerializer&) = delete;
  PropertySetSerializer& operator=(const PropertySetSerializer&) = delete;

  RefString AsText() const;

  // Positions: in expanded mode 0..421 for ids 3..424, otherwise the set's entry indices.
  bool ShouldWritePropertyAt(uint32_t k) const;
  SerializedProperty PropertyAt(uint32_t k) const;
  // The position of `id`, -1 when the set has no value for it.
  int32_t IndexOf(int32_t id) const;
  // The value at IndexOf(id), null when absent.
  const StyleValue* ValueOf(int32_t id) const;

  // The text of shorthand `shorthand` from its longhands: null or empty when it cannot be formed.
  RefString GetShorthandValue(int32_t shorthand) const;
  // The verdict that every shorthand shares (absent longhands, mixed importance, CSS-wide
  // keywords and variable references); null when it reaches none.
  RefString CommonShorthandValue(const LonghandList& longhands) const;

  bool expanded() const { return all_index_ != -1 && expand_all_; }

 private:
  RefString LayeredShorthandValue(const LonghandList& longhands) const;
  RefString RepeatLayersValue() const;
  RefString SideGroupsValue() const;
  RefString JoinedShorthandValue(const LonghandList& longhands, const char* separator) const;
  RefString FourSidesValue(const LonghandList& longhands) const;
  RefString CornerRadiiValue(const LonghandList& longhands) const;
  RefString PairValue(const LonghandList& longhands) const;
  RefString FontValue() const;
  RefString FontSubsetValue() const;
  RefString CommonLonghandText(const LonghandList& longhands) const;
  RefString CommonOrJoinedValue(const LonghandList& longhands) const;

  const PropertySet& set_;
  int32_t all_index_ = -1;
  PropertyIdBits own_declaration_ids_;
  bool expand_all_ = false;
};

// Whether the 'all' declaration resets `id`.
bool IsAffectedByAll(int32_t id);
// Shorthands whose longhands may hold 'initial' and still be written as the shorthand.
bool AcceptsInitialLonghands(int32_t shorthand);
// The shorthand through which an entry's value was set, 0 when it was set on its own.
int32_t ShorthandIdOfEntry(uint32_t metadata);

// The text of one declaration, with one leading space when `not_first` is set.
RefString WriteDeclaration(int32_t id, const RefString& value_text, bool important, bool not_first);
RefString WriteCustomPropertyDeclaration(const SerializedProperty& property, bool not_first);
RefString WriteNamedDeclaration(const StyleValue* value, bool not_first);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_PROPERTY_SET_SERIALIZER_H_
