// Simple colours read straight from the characters of a text, without tokenizing: colour
// keywords (kept as their identifier values), '#' hexadecimal colours, and rgb()/rgba() with
// plain numbers or percentages. Used for colour properties set from script or markup, where the
// text is almost always one of these forms.
//
//   const StyleValue* red = ParseSimpleColorValue(StyleText("rgb(255, 0, 0)"), 0);  // colour
//   uint32_t color;
//   bool ok = ParseSimpleColor(&color, "#0f0", 4, /*quirks=*/false);               // 0xFF00FF00
//
// Every text accepted here gives the value the tokenizing colour grammar gives; a null or false
// result only means "not a simple colour" (the caller falls back to the full parser). Main thread
// for the value functions (the pool); the character routines are pure.

#ifndef ENGINE_CSS_PARSER_SIMPLE_COLOR_VALUE_H_
#define ENGINE_CSS_PARSER_SIMPLE_COLOR_VALUE_H_

#include <stdint.h>

#include "engine/css/values/style_value.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The identifier value of a colour keyword, or the pooled colour value of a simple colour; null
// otherwise. Parser mode 1 (quirks) also reads a bare 3- or 6-digit hexadecimal text. `text` is
// not empty.
const StyleValue* ParseSimpleColorValue(const RefString& text, int32_t parser_mode);

// A simple colour (alpha in the top byte, then red, green, blue) from `length` characters.
bool ParseSimpleColor(uint32_t* color, const char* characters, uint32_t length, bool quirks);
bool ParseSimpleColor(uint32_t* color, const char16_t* characters, uint32_t length, bool quirks);

// Space, tab, line feed, form feed and carriage return.
inline bool IsAsciiWhitespace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Component kinds shared by the three channels of one rgb()/rgba() function.
inline constexpr int32_t kColorComponentUndecided = 0;
inline constexpr int32_t kColorComponentNumbers = 1;
inline constexpr int32_t kColorComponentPercentages = 2;

// One channel followed by `terminator`: a whole number (capped at 255) or a percentage of 255;
// `kind` must agree with the earlier channels and is set by the first. Moves `*cursor` past the
// terminator on success only.
bool ParseColorComponent(const char** cursor, const char* end, char terminator, int32_t* kind,
                         uint32_t* channel);
bool ParseColorComponent(const char16_t** cursor, const char16_t* end, char terminator,
                         int32_t* kind, uint32_t* channel);
// The alpha of rgba(): a number (clamped to 0..1, as a byte) directly followed by the ')' that
// ends the text. Moves `*cursor` to `end` on success.
bool ParseAlphaComponent(const char** cursor, const char* end, uint32_t* alpha);
bool ParseAlphaComponent(const char16_t** cursor, const char16_t* end, uint32_t* alpha);

// The number of characters before `terminator` when they are digits with at most one '.' (not a
// lone '.'); 0 otherwise, and when the terminator is missing.
uint32_t DecimalNumberLength(const char* start, const char* end, char terminator);
uint32_t DecimalNumberLength(const char16_t* start, const char16_t* end, char terminator);
// Reads the decimal number before `terminator` into `*value` (the nearest double); the count of
// DecimalNumberLength, 0 on failure.
uint32_t ParseDecimalNumber(const char* start, const char* end, char terminator, double* value);
uint32_t ParseDecimalNumber(const char16_t* start, const char16_t* end, char terminator,
                            double* value);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_SIMPLE_COLOR_VALUE_H_
