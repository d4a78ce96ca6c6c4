// TypedValuesFromStyleValue: the typed values scripts get for a parsed or computed style value
// of a property: numbers, lengths, other dimensions, length calculations, keywords, transform
// lists and images get their typed forms, and a list of values gives the typed values of its
// items in order.
//
//   TypedValueList values = TypedValuesFromStyleValue(kPropertyWidth, *value);   // [10px]
//
// FIXME: the property-aware conversion (one typed value for a whole list where the property's
// grammar says so, unparsed values for custom properties and for values without a typed form)
// replaces this one; until then values without a typed form give no entry. Main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_VALUE_CONVERSION_H_
#define ENGINE_CSS_CSSOM_TYPED_VALUE_CONVERSION_H_

#include <stdint.h>

#include "engine/css/cssom/typed_property_map.h"

namespace engine {

class StyleValue;

// Property id 0 stands for a custom property.
TypedValueList TypedValuesFromStyleValue(int32_t property, const StyleValue& value);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_VALUE_CONVERSION_H_
