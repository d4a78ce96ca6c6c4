// Value grammars for comma-separated list longhands (animation and transition times, timing
// functions, counts, names, property names and keyword items) and the layered shorthands over
// them, shadows and shadow lists, filter-function lists, keyword groups and keyword lists, and a
// few small argument readers that other grammars share.
//
//   const StyleValue* shadows = ParseShadowList(range, mode, /*inset_and_spread=*/true);
//   const StyleValue* delays = ParseItemList(kPropertyAnimationDelay, range, context, false);
//   bool ok = ParseLayeredListShorthand(&parser, kPropertyAnimation, false, important);
//
// Every grammar reads from the current position of a token range and returns null (or false)
// when the tokens do not fit; a grammar that fails may have consumed tokens, and its caller drops
// the range or the declaration. Main thread (values live on its heap).

#ifndef ENGINE_CSS_PARSER_STYLE_LIST_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_LIST_GRAMMARS_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;
class StylePropertyParser;

// The function id of a function token: a keyword id or an extra function id (0 for others).
int32_t FunctionIdOf(const StyleToken& token);

// Keyword groups of the font-variant grammars: 2 when the token is no keyword of the range, 1
// when its group was taken already, else 0 (the group is marked and the identifier appended).
int32_t ConsumeLigatureKeyword(StyleTokenRange& range, StyleValueList* list, uint32_t* groups);
int32_t ConsumeNumericKeyword(StyleTokenRange& range, StyleValueList* list, uint32_t* groups);
// One font variant longhand on its own, with the keywords it takes inside "font-variant":
// caps one keyword or "normal"; ligatures "normal", "none" or one keyword of each group; numeric
// "normal" or one keyword of each group. Null for other properties and for a group given twice.
const StyleValue* ParseFontVariantLonghand(int32_t property, StyleTokenRange& range);
// The emphasis mark: "none", a string, or a fill and a shape in either order, at least one.
const StyleValue* ParseTextEmphasisStyle(StyleTokenRange& range);
// "all", or a comma-separated list of "small-caps" and "normal" (a trailing comma is accepted).
const StyleValue* ParseDescriptorKeywordList(StyleTokenRange& range);
const StyleValue* ParseAutoOrString(StyleTokenRange& range);

// List items of the animation and transition longhands.
const StyleValue* ConsumeCountItem(StyleTokenRange& range);
const StyleValue* ConsumeNameItem(StyleTokenRange& range, const StyleParserContext& context,
                                  bool allow_strings);
const StyleValue* ConsumePropertyNameItem(StyleTokenRange& range);
const StyleValue* ConsumeTimingFunction(StyleTokenRange& range);
// One item of list longhand `property` (animation and transition longhands only; null for others).
const StyleValue* ConsumeListItem(int32_t property, StyleTokenRange& range,
                                  const StyleParserContext& context, bool allow_strings);
// Items separated by commas; null when an item is missing.
const StyleValue* ParseItemList(int32_t property, StyleTokenRange& range,
                                const StyleParserContext& context, bool allow_strings);
// The animation and transition shorthands: layers separated by commas, each setting every
// longhand once in any order; a longhand a layer leaves out gets "initial" in that layer.
[[nodiscard]] bool ParseLayeredListShorthand(StylePropertyParser* parser, int32_t shorthand,
                                             bool allow_strings, bool important);

// Shadows: "inset" only when `inset_and_spread`, which also allows the spread length.
const StyleValue* ConsumeShadow(StyleTokenRange& range, int32_t mode, bool inset_and_spread);
const StyleValue* ParseShadowList(StyleTokenRange& range, int32_t mode, bool inset_and_spread);

// Filters: one filter function, or "none" or url values and filter functions to the range's end.
const StyleValue* ConsumeFilterFunction(StyleTokenRange& range, const StyleParserContext& context);
const StyleValue* ParseFilterList(StyleTokenRange& range, const StyleParserContext& context);

// "none", or distinct text decoration line keywords in any order.
const StyleValue* ParseDistinctKeywordList(StyleTokenRange& range);
// An angle and "auto" or "reverse", in either order, at least one: [keyword] [angle].
const StyleValue* ParseAngleAndKeyword(StyleTokenRange& range);

// "none", or path("...") as a byte stream value (an empty path is "none").
const StyleValue* ParseNoneOrByteStreamFunction(StyleTokenRange& range);
// offset: a path, a distance, and a rotation; all three are required.
[[nodiscard]] bool ParseOffsetShorthand(StylePropertyParser* parser, bool important);

// Argument readers of function grammars: append to `list`, false on the first failure.
[[nodiscard]] bool ConsumeThreeLengthArguments(StyleTokenRange& range, int32_t mode,
                                               StyleValueList* list);
[[nodiscard]] bool ConsumeNumberList(StyleTokenRange& range, StyleValueList* list, int32_t count);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_LIST_GRAMMARS_H_
