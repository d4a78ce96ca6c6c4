// ASCII case mapping, case-insensitive comparison, prefix and suffix tests, character-set tests
// and hexadecimal digit values, for narrow (8-bit) and wide (16-bit) text.
//
//   LowerAsciiLetters("Content-Type");                            // "content-type"
//   EqualIgnoringAsciiCase("GET", "get");                         // true
//   HasTextPrefix(u"--flag", u"--", CaseMatching::kSensitive);    // true
//
// Only the letters 'A'..'Z' and 'a'..'z' are mapped; every other unit, non-ASCII included, is
// compared as it is. Pure functions of their arguments: any thread may call.

#ifndef BASE_TEXT_ASCII_CASE_H_
#define BASE_TEXT_ASCII_CASE_H_

#include <stdint.h>

#include <string>

#include "base/text/string_span.h"

namespace base {

enum class CaseMatching : int32_t {
  kSensitive = 0,
  kIgnoreAsciiCase = 1,
};

template <typename Unit>
constexpr Unit LowerAsciiUnit(Unit unit) {
  return (unit >= 'A' && unit <= 'Z') ? static_cast<Unit>(unit + ('a' - 'A')) : unit;
}

template <typename Unit>
constexpr Unit UpperAsciiUnit(Unit unit) {
  return (unit >= 'a' && unit <= 'z') ? static_cast<Unit>(unit - ('a' - 'A')) : unit;
}

std::string LowerAsciiLetters(StringSpan text);
std::u16string LowerAsciiLetters(WideStringSpan text);
std::string UpperAsciiLetters(StringSpan text);

// -1, 0 or 1. Lowered bytes compare as signed 8-bit values (bytes 0x80 and above order before
// ASCII); a text that is a prefix of the other orders first.
int CompareIgnoringAsciiCase(StringSpan a, StringSpan b);

bool EqualIgnoringAsciiCase(StringSpan a, StringSpan b);
bool EqualIgnoringAsciiCase(WideStringSpan a, WideStringSpan b);

// The text, lowered, equals lower_ascii (which is not lowered). In the wide form a byte of 0x80
// or above never matches.
bool LoweredEqualsAsciiText(StringSpan text, StringSpan lower_ascii);
bool LoweredEqualsAsciiText(WideStringSpan text, StringSpan lower_ascii);
// Unit i equals byte i for every i, and the lengths agree.
bool WideEqualsAsciiText(WideStringSpan text, StringSpan ascii);

// An empty prefix or suffix matches; a matching mode outside the enumeration never does.
bool HasTextPrefix(StringSpan text, StringSpan prefix, CaseMatching matching);
bool HasTextPrefix(WideStringSpan text, WideStringSpan prefix, CaseMatching matching);
bool HasTextSuffix(StringSpan text, StringSpan suffix, CaseMatching matching);
bool HasTextSuffix(WideStringSpan text, WideStringSpan suffix, CaseMatching matching);

// Every unit of the text is in the set (true for an empty text, false for a non-empty text and
// an empty set).
bool ConsistsOfSetUnits(StringSpan text, StringSpan set);
bool ConsistsOfSetUnits(WideStringSpan text, WideStringSpan set);

// '0'..'9' give 0..9, 'A'..'F' and 'a'..'f' give 10..15, every other unit 0.
int HexDigitValue(char16_t unit);

}  // namespace base

#endif  // BASE_TEXT_ASCII_CASE_H_
