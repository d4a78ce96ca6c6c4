// The HTML Standard's small attribute-value grammars: stripping markup spaces, integers,
// non-negative integers, floating-point numbers and lists of them. Element classes and the
// parser read widths, spans, tab indices and coordinates through these.
//
//   int32_t span;
//   if (engine::ParseHtmlInteger(chars, chars + length, &span)) ...   // "  12px" gives 12
//   double step = engine::ParseHtmlFloatingPointNumber(value, 1.0);   // default on bad text
//   std::vector<double> coords = engine::ParseHtmlFloatList(chars, chars + length);
//
// Every parser comes in an 8-bit and a 16-bit form with the same behaviour; callers pick the form
// by the width of the record they read. Nothing is cached and no input makes them read outside
// [first, last). The integer parsers leave the out-parameter untouched when they answer false.

#ifndef ENGINE_DOM_NAMES_HTML_MICROSYNTAX_H_
#define ENGINE_DOM_NAMES_HTML_MICROSYNTAX_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/text/decimal_number.h"

namespace engine {

// Accepted floating-point values lie within [-kMaxHtmlNumber, kMaxHtmlNumber]; the largest finite
// single-precision value, so every accepted number also fits the layout's float fields.
inline constexpr double kMaxHtmlNumber = 3.40282346638528859812e+38;

// TAB, LF, FF, CR and SPACE; U+000B is not one.
constexpr bool IsMarkupSpace(char16_t c) {
  return c <= 0x20 && ((uint64_t{0x100003600} >> c) & 1) != 0;
}

// The thread's one empty string record (interned, so every call gives the same record).
RefString SharedEmptyString();

// `text` without leading and trailing markup spaces: the null string stays null, an all-space or
// empty text gives the shared empty string, a text with nothing to strip is returned as the same
// record.
RefString StripMarkupSpaces(const RefString& text);

bool ParseHtmlInteger(const uint8_t* first, const uint8_t* last, int32_t* value);
bool ParseHtmlInteger(const char16_t* first, const char16_t* last, int32_t* value);
bool ParseHtmlNonNegativeInteger(const uint8_t* first, const uint8_t* last, uint32_t* value);
bool ParseHtmlNonNegativeInteger(const char16_t* first, const char16_t* last, uint32_t* value);

// Items are separated by markup spaces, ',' and ';'; an item that does not start a number gives 0
// ("1,x" gives 1 and 0), a number prefix is enough ("3px" gives 3).
std::vector<double> ParseHtmlFloatList(const uint8_t* first, const uint8_t* last);
std::vector<double> ParseHtmlFloatList(const char16_t* first, const char16_t* last);

// The whole text as a number, or `fallback`: the text must start with '-', '.' or a digit (no
// '+', no leading space) and must not end with '.'. -0 gives +0.
double ParseHtmlFloatingPointNumber(const RefString& text, double fallback);
// The same rules read as a decimal number (no test for a trailing '.'): `fallback` for text
// that is not one, not finite or outside the range; zero of either sign gives +0.
runtime_base::DecimalNumber ParseHtmlDecimalNumber(const RefString& text,
                                                   const runtime_base::DecimalNumber& fallback);
// `fallback` when the conversion failed or the value is not finite or out of range; +0 for
// either zero; else the value.
double ValidateParsedDouble(double value, bool converted, double fallback);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_HTML_MICROSYNTAX_H_
