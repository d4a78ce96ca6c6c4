// StyleValueForProperty: the computed value of a property read back from a computed style as a
// style value (pixels divided back by the zoom, colours with the current-colour rule, keywords
// from the stored enumerations), and its text.
//
//   RefString text = ComputedTextForProperty(kPropertyMarginTop, *style);   // "16px"
//
// Null (and the empty text) for properties without a conversion yet. Main thread only.

#ifndef ENGINE_CSS_COMPUTED_COMPUTED_STYLE_VALUES_H_
#define ENGINE_CSS_COMPUTED_COMPUTED_STYLE_VALUES_H_

#include <stdint.h>

#include "engine/css/computed/computed_value_layout.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

const StyleValue* StyleValueForProperty(int32_t property, const runtime_base::ComputedStyle& style);
// The same, given the element's layout node and its parent's style: sizes, spacings and insets
// then report used values, and automatic minimum sizes follow the parent's display.
const StyleValue* StyleValueForProperty(int32_t property, const runtime_base::ComputedStyle& style,
                                        const ComputedValueContext& context);
RefString ComputedTextForProperty(int32_t property, const runtime_base::ComputedStyle& style);

// A calculated length as its computed value at `zoom`: calc(P% + Lpx) (or `-` before a negative
// length) when both terms are non-zero, else the lone term as a plain percentage or pixel length,
// 0 when it is negative under a non-negative calculation.
const StyleValue* CalculatedLengthStyleValue(const runtime_base::StyleCalculation& calculation,
                                             float zoom);

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_COMPUTED_STYLE_VALUES_H_
