// The parts of a border image (source, slice with "fill", widths, outsets, repeat keywords), the
// whole border image value, its shorthands, and the reflection value whose mask is a border image.
//
//   const StyleValue* slice = ConsumeBorderImageSlice(kPropertyBorderImageSlice, range);
//   const StyleValue* image = ConsumeBorderImage(kPropertyWebkitBorderImage, range, context);
//
// Four-sided parts are quads of kind 1 (missing sides repeat as in the four-sides rule). Main
// thread.

#ifndef ENGINE_CSS_PARSER_STYLE_BORDER_IMAGE_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_BORDER_IMAGE_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;
class StylePropertyParser;

const StyleValue* ConsumeBorderImageRepeat(StyleTokenRange& range);
const StyleValue* ConsumeBorderImageSlice(int32_t property, StyleTokenRange& range);
const StyleValue* ConsumeBorderImageOutset(StyleTokenRange& range);
const StyleValue* ConsumeBorderImageWidth(StyleTokenRange& range);

struct BorderImageComponents {
  const StyleValue* source = nullptr;
  const StyleValue* slice = nullptr;
  const StyleValue* width = nullptr;
  const StyleValue* outset = nullptr;
  const StyleValue* repeat = nullptr;
};
[[nodiscard]] bool ConsumeBorderImageComponents(int32_t property, StyleTokenRange& range,
                                                const StyleParserContext& context,
                                                BorderImageComponents* components);
// A space-separated list of the parts found; null when the components fail.
const StyleValue* ConsumeBorderImage(int32_t property, StyleTokenRange& range,
                                     const StyleParserContext& context);
// A direction keyword, an optional offset and an optional border image mask.
const StyleValue* ConsumeKeywordOffsetMask(StyleTokenRange& range,
                                           const StyleParserContext& context);
// border-image and -webkit-mask-box-image: five longhands.
[[nodiscard]] bool ParseBorderImageShorthand(StylePropertyParser* parser, int32_t shorthand,
                                             bool important);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_BORDER_IMAGE_GRAMMARS_H_
