// grid-template-areas and the grid shorthands: grid-template (track lists, or area strings with
// their row sizes and line names), grid (a template, or an auto-flow form), grid-row,
// grid-column and grid-area.
//
//   const StyleValue* areas = ConsumeGridTemplateAreas(range);   // "none" or strings
//   bool ok = ParseGridShorthand(&parser, important);
//
// Each shorthand adds all its longhands and requires the range to be used up. Main thread.

#ifndef ENGINE_CSS_PARSER_STYLE_GRID_SHORTHAND_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_GRID_SHORTHAND_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StylePropertyParser;

const StyleValue* ConsumeGridTemplateAreas(StyleTokenRange& range);
[[nodiscard]] bool ParseGridTemplateShorthand(StylePropertyParser* parser, int32_t shorthand,
                                              bool important);
[[nodiscard]] bool ParseGridShorthand(StylePropertyParser* parser, bool important);
// grid-row and grid-column.
[[nodiscard]] bool ParseGridLineShorthand(StylePropertyParser* parser, int32_t shorthand,
                                          bool important);
[[nodiscard]] bool ParseGridAreaShorthand(StylePropertyParser* parser, bool important);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_GRID_SHORTHAND_GRAMMARS_H_
