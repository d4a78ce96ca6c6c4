// Basic shapes (circle, ellipse, polygon, inset) with the corner radii they share with the
// border-radius shorthand, the content and self alignment values, the column width and count
// items and the font feature settings.
//
//   const StyleValue* shape = ParseBasicShape(range, context);     // committed only on success
//   const StyleValue* h[4]; const StyleValue* v[4];
//   if (ParseCornerRadii(h, v, range, mode, /*legacy_two_values=*/false)) ...
//   const StyleValue* alignment = ParseContentAlignment(range);
//
// Main thread (the values' heap).

#ifndef ENGINE_CSS_PARSER_STYLE_SHAPE_ALIGNMENT_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_SHAPE_ALIGNMENT_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;

const StyleValue* ParseBasicShape(StyleTokenRange& range, const StyleParserContext& context);
// A basic shape and a reference box (border-box, padding-box or content-box) in either order,
// either one missing: the shape alone, the box keyword alone, or a list of the shape and then
// the box. Without `allow_box_only` a box needs a shape. Null (nothing consumed) otherwise.
const StyleValue* ParseShapeWithBox(StyleTokenRange& range, const StyleParserContext& context,
                                    bool allow_box_only);
const StyleValue* ParseShapeRadius(StyleTokenRange& range, int32_t mode);
// One to four radii, optionally "/" and one to four more; missing radii repeat as in the
// four-sides rule. `legacy_two_values` reads "10px 20px" as one horizontal and one vertical radius.
[[nodiscard]] bool ParseCornerRadii(const StyleValue* horizontal[4], const StyleValue* vertical[4],
                                    StyleTokenRange& range, int32_t mode, bool legacy_two_values);

const StyleValue* ParseAutoOrPositiveInteger(StyleTokenRange& range);
const StyleValue* ParseAutoOrPositiveLength(StyleTokenRange& range);
// One item of the columns shorthand into an empty slot ("auto" sets nothing).
[[nodiscard]] bool ParseColumnWidthOrCount(StyleTokenRange& range, const StyleValue** width,
                                           const StyleValue** count);

const StyleValue* ParseBaselinePosition(StyleTokenRange& range);
const StyleValue* ParseSelfAlignment(StyleTokenRange& range);
const StyleValue* ParseSimpleSelfAlignment(StyleTokenRange& range);
const StyleValue* ParseContentAlignment(StyleTokenRange& range);
const StyleValue* ParseSimpleContentAlignment(StyleTokenRange& range);

// "normal", or feature tags (4-character strings) with optional values.
const StyleValue* ParseFontFeatureSettings(StyleTokenRange& range);
const StyleValue* ParseFontFeatureTag(StyleTokenRange& range);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_SHAPE_ALIGNMENT_GRAMMARS_H_
