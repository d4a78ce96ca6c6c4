// The value consumers: the building blocks of the property grammars. Each looks at the current
// token of a range and either consumes one value (a token, or a function with its block) with
// the whitespace after it and returns a style value, or returns null and leaves the range exactly
// where it was.
//
//   const StyleValue* width = ConsumeLengthOrPercent(range, mode, kValueRangeNonNegative,
//                                                    kUnitlessQuirkForbid);
//   const StyleValue* color = ConsumeColor(range, mode, /*accept_quirky_colors=*/false);
//
// Numbers come from StyleValuePool::CreateNumeric, math functions become calculated values.
// Main thread (the values' heap).

#ifndef ENGINE_CSS_PARSER_STYLE_VALUE_CONSUMERS_H_
#define ENGINE_CSS_PARSER_STYLE_VALUE_CONSUMERS_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

// Whether the token's text is `name` (lower-case ASCII) with its letters in any case: the answer
// the keyword table gives for one of its names, without the lookup. Optimization: consumers that
// only want to know whether a function is theirs (rgb(), calc()) ask this of every function they
// meet, and most of those are someone else's.
template <size_t N>
bool TextIsIgnoringAsciiCase(const StyleToken& token, const char (&name)[N]) {
  if (token.length != N - 1) return false;
  for (uint32_t i = 0; i + 1 < N; ++i) {
    uint32_t unit = token.CharacterAt(i);
    uint32_t wanted = static_cast<unsigned char>(name[i]);
    // Setting bit 5 gives a lower-case letter from that letter's two cases only.
    bool same = wanted >= 'a' && wanted <= 'z' ? (unit | 0x20) == wanted : unit == wanted;
    if (!same) return false;
  }
  return true;
}

class StyleParserContext;

// Whether a quirks-mode consumer of lengths takes a number without a unit as pixels.
enum UnitlessQuirk : int32_t {
  kUnitlessQuirkAllow = 0,
  kUnitlessQuirkForbid = 1,
};

bool ConsumeComma(StyleTokenRange& range);
bool ConsumeSlash(StyleTokenRange& range);
const StyleValue* ConsumeIdent(StyleTokenRange& range);
const StyleValue* ConsumeIdentRange(StyleTokenRange& range, int32_t low, int32_t high);
// An identifier whose keyword id is one of `keywords` (zero-terminated list).
const StyleValue* ConsumeIdentIfOneOf(StyleTokenRange& range, const int32_t* keywords);
// Up to two identifiers, one whose keyword `first` accepts and one whose keyword `second`
// accepts, in either order and each at most once: the one given alone, both as a space-separated
// list with the first group's first, or null when the range starts with neither.
const StyleValue* ConsumeKeywordPairInAnyOrder(StyleTokenRange& range, bool (*first)(int32_t),
                                               bool (*second)(int32_t));
const StyleValue* ConsumeCustomIdent(StyleTokenRange& range);
bool IsReservedIdentifier(const StyleToken& token);
const StyleValue* ConsumeInteger(StyleTokenRange& range, double minimum);
bool ConsumeNumberRaw(StyleTokenRange& range, double* out);
const StyleValue* ConsumeNumber(StyleTokenRange& range, int32_t value_range);
const StyleValue* ConsumeLength(StyleTokenRange& range, int32_t mode, int32_t value_range,
                                int32_t unitless_quirk);
const StyleValue* ConsumePercent(StyleTokenRange& range, int32_t value_range);
const StyleValue* ConsumeLengthOrPercent(StyleTokenRange& range, int32_t mode, int32_t value_range,
                                         int32_t unitless_quirk);
const StyleValue* ConsumeAngle(StyleTokenRange& range);
// A time in ms or s, or a math function of the time category (no unitless 0).
const StyleValue* ConsumeTime(StyleTokenRange& range);
// A resolution in dppx, dpi or dpcm.
const StyleValue* ConsumeResolution(StyleTokenRange& range);
const StyleValue* ConsumeLineWidth(StyleTokenRange& range, int32_t mode, int32_t unitless_quirk);
const StyleValue* ConsumeUrlValue(StyleTokenRange& range, const StyleParserContext& context);
const StyleValue* ConsumeString(StyleTokenRange& range);

// Colours: keywords stay identifiers; hash colours and rgb()/rgba()/hsl()/hsla() become pooled
// colour values. Quirky colours (digits or letters without '#') only when asked.
const StyleValue* ConsumeColor(StyleTokenRange& range, int32_t mode, bool accept_quirky_colors);
bool IsColorKeyword(int32_t keyword);
// A 3- or 6-digit hexadecimal colour text.
bool ParseHexColor(const char16_t* digits, uint32_t length, uint32_t* color);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_VALUE_CONSUMERS_H_
