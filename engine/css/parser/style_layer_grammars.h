// Layered values: one value per layer, layers separated by commas (backgrounds and masks). The
// per-layer grammar of each layered longhand, their layer lists, and the shorthands that set
// several layered longhands at once: the whole-layer shorthands (background with its colour in
// the last layer, -webkit-mask), the position shorthands and the repeat shorthands.
//
//   const StyleValue* images = ConsumeLayerList(kPropertyBackgroundImage, range, context);
//   bool ok = ParseLayeredShorthand(&parser, kPropertyBackground, important);
//
// A longhand's value is its single layer's value, or a comma-separated list with two or more
// layers. Main thread.

#ifndef ENGINE_CSS_PARSER_STYLE_LAYER_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_LAYER_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;
class StylePropertyParser;

// `property` is the full id (background-size named by its alias doubles a single size).
const StyleValue* ConsumeLayerComponent(int32_t property, StyleTokenRange& range,
                                        const StyleParserContext& context);
const StyleValue* ConsumeLayerList(int32_t property, StyleTokenRange& range,
                                   const StyleParserContext& context);
const StyleValue* ConsumeLayerSize(int32_t property, StyleTokenRange& range, int32_t mode);
// Adds `value` to a layer slot: the first value alone, later ones make a comma list.
void AppendLayerValue(const StyleValue** slot, const StyleValue* value);

[[nodiscard]] bool ParseLayeredShorthand(StylePropertyParser* parser, int32_t shorthand,
                                         bool important);
[[nodiscard]] bool ParsePositionListShorthand(StylePropertyParser* parser, int32_t shorthand,
                                              bool important);
[[nodiscard]] bool ParseRepeatShorthand(StylePropertyParser* parser, int32_t shorthand,
                                        bool important);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_LAYER_GRAMMARS_H_
