// ReifyStyleValueList: the typed values scripts get for one parsed or computed style value of a
// property. Numbers, lengths and percentages, keywords, images, transform lists, length
// calculations of the length properties and values with var() references get their typed forms;
// a list gives one typed value per item. Anything else, and any list with an item that has no
// typed form, is one unsupported value holding the text of the whole value.
//
//   TypedValueList values = ReifyStyleValueList(kPropertyWidth, *value);   // [10px]
//   TypedValueList other = ReifyStyleValueList(kPropertyContent, *text);   // ["\"a\""]
//
// Only a list without items gives no typed value. Main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_VALUE_REIFICATION_H_
#define ENGINE_CSS_CSSOM_TYPED_VALUE_REIFICATION_H_

#include <stdint.h>

#include "engine/css/cssom/typed_property_map.h"

namespace engine {

class NumericStyleValue;
class StyleValue;

// Property id 0 stands for no property (a custom property's value, say).
TypedValueList ReifyStyleValueList(int32_t property, const StyleValue& value);

// The forms that depend on the property: a transform list as one transform value, a
// calculation of one of the length properties as a sum of lengths; null when none applies.
TypedStyleValue* ReifyForProperty(int32_t property, const StyleValue& value);
// The forms by value class alone; null when the class has none.
TypedStyleValue* ReifyByClass(const StyleValue& value);
// Numbers (a calculated number evaluated) and lengths or percentages (not calculated); null for
// other units.
TypedStyleValue* ReifyNumericValue(const NumericStyleValue& value);
// One unsupported value holding the value's text.
TypedValueList ReifyAsUnsupported(int32_t property, const StyleValue& value);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_VALUE_REIFICATION_H_
