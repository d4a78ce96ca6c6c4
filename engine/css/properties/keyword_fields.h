// The keyword-valued properties whose computed value is a small enumeration in a bit field of the
// computed style: where each field lives, its initial value and the table from stored value to
// value keyword. The resolver stores through the same table that the computed-value conversion
// reads back, so an applied keyword always converts back to a keyword of the property.
//
//   const KeywordField* field = KeywordFieldFor(kPropertyPosition);
//   uint32_t stored = 0;
//   if (field->StoredValueOf(kKeywordAbsolute, &stored)) WriteKeywordField(*field, style, stored);
//   int32_t keyword = field->KeywordOf(ReadKeywordField(*field, *style));   // 308; 0: none
//
// A stored value that the table does not list converts to no keyword (0), never to an identifier
// without a keyword. Main thread only (the fields are written through copy-on-write groups).

#ifndef ENGINE_CSS_PROPERTIES_KEYWORD_FIELDS_H_
#define ENGINE_CSS_PROPERTIES_KEYWORD_FIELDS_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

enum class KeywordFieldHome : uint8_t {
  kWord0,
  kWord1,
  kWord2,
  kWord3,
  kExtraA,      // ExtraData::bits_a
  kExtraB,      // ExtraData::bits_b
  kInheritedA,  // InheritedExtraData::bits_a
  kInheritedB,  // InheritedExtraData::bits_b
  kFontA,       // FontSelectionSpec::bits_a
  kFontB,       // FontSelectionSpec::bits_b
  kSizeFlags,   // SizeData::flags
  kFlexBits,    // FlexData::bits (in ExtraData)
  kEdgeLeft,    // the line style of an edge (EdgeRecord::LineStyle)
  kEdgeRight,
  kEdgeTop,
  kEdgeBottom,
};

struct KeywordAlias {
  int16_t keyword;
  int16_t stored;
};

struct KeywordField {
  int32_t property;
  KeywordFieldHome home;
  uint8_t shift;
  uint8_t width;
  uint8_t initial;
  // keywords[v] is the keyword of stored value v (0: no keyword for v).
  const int16_t* keywords;
  uint8_t keyword_count;
  // Further keywords that store a listed value (legacy spellings).
  const KeywordAlias* aliases;
  uint8_t alias_count;

  int32_t KeywordOf(uint32_t stored) const { return stored < keyword_count ? keywords[stored] : 0; }
  bool StoredValueOf(int32_t keyword, uint32_t* stored) const;
};

// The field of a property, or null for properties not kept as a keyword field.
const KeywordField* KeywordFieldFor(int32_t property);

uint32_t ReadKeywordField(const KeywordField& field, const runtime_base::ComputedStyle& style);
void WriteKeywordField(const KeywordField& field, runtime_base::ComputedStyle* style,
                       uint32_t stored);

// The app region a style gives its box: none, drag (the box drags a frameless window) or no-drag
// (the box is cut out of a dragging area around it).
enum class AppRegion : uint8_t { kNone = 0, kDrag = 1, kNoDrag = 2 };
AppRegion AppRegionOf(const runtime_base::ComputedStyle& style);

// Every field, for tests and the table walk of the property dispatcher.
const KeywordField* KeywordFields(uint32_t* count);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_KEYWORD_FIELDS_H_
