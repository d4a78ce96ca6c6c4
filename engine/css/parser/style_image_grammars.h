// Image values: "none", url images, image sets, and generated images: the linear, radial and
// conic gradients (also repeating), the prefixed and legacy gradient syntaxes, cross-fades of
// two images and paint images named by a custom identifier.
//
//   const StyleValue* image = ConsumeImage(range, context);   // null when no image starts here
//
// A generated image commits the range only when its function's contents fit and are used up.
// Conic gradients and paint images are parsed only while their runtime switches are on. Main
// thread.

#ifndef ENGINE_CSS_PARSER_STYLE_IMAGE_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_IMAGE_GRAMMARS_H_

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;

const StyleValue* ConsumeImage(StyleTokenRange& range, const StyleParserContext& context);
// An image, or null (keyword "none" refused).
const StyleValue* ConsumeImageOrNull(StyleTokenRange& range, const StyleParserContext& context);
const StyleValue* ConsumeImageSet(StyleTokenRange& range, const StyleParserContext& context);
const StyleValue* ConsumeGeneratedImage(StyleTokenRange& range, const StyleParserContext& context);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_IMAGE_GRAMMARS_H_
