// Positions and transform lists. A position names a point of a box by a horizontal and a
// vertical component in the one- to four-value syntax (edge keywords, "center", lengths and
// percentages, an edge keyword followed by its offset); the grammar hands back the components
// apart and its caller stores them. A transform list is "none" or a space-separated list of
// transform functions, each a FunctionStyleValue holding its arguments in order.
//
//   const StyleValue* x; const StyleValue* y;
//   if (ConsumePosition(range, mode, kUnitlessQuirkForbid, &x, &y)) ...
//   const StyleValue* transform = ConsumeTransformList(range, context, false);
//
// A component is an identifier, a length or percentage, or a pair (edge keyword, offset) of
// policy 0. Main thread.

#ifndef ENGINE_CSS_PARSER_STYLE_POSITION_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_POSITION_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;

// One component; the flags say whether a horizontal or vertical edge keyword came already.
const StyleValue* ConsumePositionComponent(StyleTokenRange& range, int32_t mode,
                                           int32_t unitless_quirk, bool* horizontal_seen,
                                           bool* vertical_seen);
// One to four values.
[[nodiscard]] bool ConsumePosition(StyleTokenRange& range, int32_t mode, int32_t unitless_quirk,
                                   const StyleValue** x, const StyleValue** y);
// One or two values only.
[[nodiscard]] bool ConsumeTwoValuePosition(StyleTokenRange& range, int32_t mode,
                                           const StyleValue** x, const StyleValue** y);
void PositionFromOneValue(const StyleValue* value, const StyleValue** x, const StyleValue** y);
void PositionFromThreeOrFourValues(const StyleValue* const* values, int count, const StyleValue** x,
                                   const StyleValue** y);

// "none" or transform functions to the end of the range; `unitless_perspective` lets
// perspective() take a plain number as pixels.
const StyleValue* ConsumeTransformList(StyleTokenRange& range, const StyleParserContext& context,
                                       bool unitless_perspective);
const StyleValue* ConsumeTransformFunction(StyleTokenRange& range,
                                           const StyleParserContext& context,
                                           bool unitless_perspective);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_POSITION_GRAMMARS_H_
