/*
 * Reads numbers and lists out of attribute text and strips its surrounding markup spaces. Each
 * grammar is written once as a template over the character type, and thin overloads or a test of
 * the record's width choose the 8-bit or 16-bit instance. Integers are accumulated digit by digit
 * with explicit overflow tests, while doubles go through an ASCII copy and a general converter
 * whose result is then checked for range, with -0 turned into +0. The functions share no mutable
 * state of their own.
 */
#include "engine/dom/names/html_microsyntax.h"

#include <math.h>

#include <string>

#include "base/text/double_conversion.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

constexpr bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }

// A markup space, ',' or ';'.
constexpr bool IsFloatListSeparator(char16_t c) {
  // Bits 9, 10, 12, 13, 32, 44 and 59 of the mask are set, one for each accepted character code.
  // The bound is tested first because shifting a 64-bit value by 64 or more is undefined.
  return c <= 59 && ((uint64_t{0x800100100003600} >> c) & 1) != 0;
}

}  // namespace

RefString SharedEmptyString() {
  return RefString::Adopt(runtime_base::InternStringCharacters8(nullptr, 0));
}

namespace {

template <typename CharT>
RefString StripCharacters(const RefString& source, const CharT* characters, uint32_t length) {
  uint32_t start = 0;
  while (start < length && IsMarkupSpace(characters[start])) ++start;
  // Leaving here when nothing but spaces was found also guards the backward scan below, which has
  // no bound of its own and relies on meeting a character that is not a space.
  if (start == length) return source.IsNull() ? RefString() : SharedEmptyString();
  uint32_t end = length;
  while (IsMarkupSpace(characters[end - 1])) --end;
  if (start == 0 && end == length) return source;
  if constexpr (sizeof(CharT) == 1) {
    return RefString::Adopt(runtime_base::MakeStringRecord8(characters + start, end - start));
  } else {
    return RefString::Adopt(runtime_base::MakeStringRecord16(characters + start, end - start));
  }
}

template <typename CharT>
bool ParseInteger(const CharT* position, const CharT* last, int32_t* value) {
  while (position < last && IsMarkupSpace(*position)) ++position;
  if (position == last) return false;
  bool negative = false;
  if (*position == '-') {
    negative = true;
    ++position;
  } else if (*position == '+') {
    ++position;
  }
  // A sign needs a digit directly after it, so "-", "+" and "- 5" are refused.
  if (position == last || !IsAsciiDigit(*position)) return false;
  // Overflow is caught before each step: 214748364 * 10 + 7 (or + 8 when negative) is the limit.
  uint32_t magnitude = 0;
  // Negative numbers reach one further: "2147483648" is refused at its last digit 8, while
  // "-2147483648" passes. The magnitude is negated as unsigned, since that value has no positive
  // int32_t.
  const uint32_t last_digit = 7 + (negative ? 1 : 0);
  // Stops at the first character that is not a digit and ignores the rest of the text.
  for (; position < last && IsAsciiDigit(*position); ++position) {
    uint32_t digit = static_cast<uint32_t>(*position - '0');
    if (magnitude > 214748364u) return false;
    if (magnitude == 214748364u && digit > last_digit) return false;
    magnitude = magnitude * 10 + digit;
  }
  *value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

template <typename CharT>
bool ParseNonNegativeInteger(const CharT* position, const CharT* last, uint32_t* value) {
  while (position < last && IsMarkupSpace(*position)) ++position;
  if (position == last) return false;
  bool negative = false;
  if (*position == '-') {
    negative = true;
    ++position;
  } else if (*position == '+') {
    ++position;
  }
  if (position == last || !IsAsciiDigit(*position)) return false;
  // Strict unsigned decimal conversion of the digit run: refuses a run that does not fit 32 bits.
  uint64_t magnitude = 0;
  // The test after each digit keeps the magnitude at or below 4294967295 before the next
  // multiplication, so the 64-bit sum cannot overflow however long the run is.
  for (; position < last && IsAsciiDigit(*position); ++position) {
    magnitude = magnitude * 10 + static_cast<uint32_t>(*position - '0');
    if (magnitude > UINT32_MAX) return false;
  }
  // A minus sign is accepted only before zero: "-0" gives 0 and "-5" is refused.
  if (negative && magnitude != 0) return false;
  *value = static_cast<uint32_t>(magnitude);
  return true;
}

// Converts the longest number prefix of [first, last) (ASCII only), answering how many
// characters it used.
template <typename CharT>
double CharactersToDouble(const CharT* first, const CharT* last, size_t* used) {
  // The copy gives the converter a terminated string of plain bytes from either character width.
  // It holds one byte per source character, so an offset into it is also a count of source
  // characters.
  std::string ascii;
  ascii.reserve(static_cast<size_t>(last - first));
  // Stops at a zero or non-ASCII character, so the narrowing below loses nothing and a number
  // never continues past such a character.
  for (const CharT* c = first; c<last&& * c> 0 && *c < 0x80; ++c) {
    ascii.push_back(static_cast<char>(*c));
  }
  const char* end = nullptr;
  double value = base::StringToDouble(ascii.c_str(), &end);
  *used = static_cast<size_t>(end - ascii.c_str());
  return value;
}

template <typename CharT>
std::vector<double> ParseFloatList(const CharT* position, const CharT* last) {
  std::vector<double> items;
  while (position < last && IsFloatListSeparator(*position)) ++position;
  while (position < last) {
    // Skips leading characters that cannot start a number, without leaving the item: "x5" gives 5
    // and "+3" gives 3. An item with no such start leaves an empty range, which converts to 0.
    while (position < last && !IsFloatListSeparator(*position) && !IsAsciiDigit(*position) &&
           *position != '-' && *position != '.') {
      ++position;
    }
    const CharT* item_end = position;
    while (item_end < last && !IsFloatListSeparator(*item_end)) ++item_end;
    size_t used = 0;
    double value = CharactersToDouble(position, item_end, &used);
    // A bad item becomes 0 instead of being dropped, so the items after it keep their places. The
    // last test turns -0 into +0.
    if (used == 0 || !isfinite(value) || value < -kMaxHtmlNumber || value > kMaxHtmlNumber ||
        value == 0) {
      value = 0;
    }
    items.push_back(value);
    // Drops whatever follows the number in this item. A run of separators counts as one, so "1,,2"
    // gives two items and a trailing separator adds none.
    position = item_end;
    while (position < last && IsFloatListSeparator(*position)) ++position;
  }
  return items;
}

}  // namespace

RefString StripMarkupSpaces(const RefString& text) {
  if (text.IsNull()) return RefString();
  if (text.IsEmpty()) return SharedEmptyString();
  // The record's width picks the instance, and a stripped copy keeps that width.
  RefStringRecord* record = text.record();
  return record->Is8Bit() ? StripCharacters(text, record->Characters8(), record->length)
                          : StripCharacters(text, record->Characters16(), record->length);
}

bool ParseHtmlInteger(const uint8_t* first, const uint8_t* last, int32_t* value) {
  return ParseInteger(first, last, value);
}
bool ParseHtmlInteger(const char16_t* first, const char16_t* last, int32_t* value) {
  return ParseInteger(first, last, value);
}
bool ParseHtmlNonNegativeInteger(const uint8_t* first, const uint8_t* last, uint32_t* value) {
  return ParseNonNegativeInteger(first, last, value);
}
bool ParseHtmlNonNegativeInteger(const char16_t* first, const char16_t* last, uint32_t* value) {
  return ParseNonNegativeInteger(first, last, value);
}
std::vector<double> ParseHtmlFloatList(const uint8_t* first, const uint8_t* last) {
  return ParseFloatList(first, last);
}
std::vector<double> ParseHtmlFloatList(const char16_t* first, const char16_t* last) {
  return ParseFloatList(first, last);
}

double ValidateParsedDouble(double value, bool converted, double fallback) {
  // NaN would pass both range comparisons, so the finite test has to catch it.
  if (!converted || !isfinite(value) || value < -kMaxHtmlNumber || value > kMaxHtmlNumber) {
    return fallback;
  }
  // -0 compares equal to 0, so either zero leaves here as +0.
  return value == 0 ? 0.0 : value;
}

double ParseHtmlFloatingPointNumber(const RefString& text, double fallback) {
  if (text.IsEmpty()) return fallback;
  const uint32_t length = text.Length();
  const char16_t c = text[0];
  // The first character is tested here so that a leading space, a '+' or a word never reaches the
  // converter.
  if (c != '-' && c != '.' && !IsAsciiDigit(c)) return fallback;
  if (text[length - 1] == '.') return fallback;
  size_t used = 0;
  RefStringRecord* record = text.record();
  double value =
      record->Is8Bit()
          ? CharactersToDouble(record->Characters8(), record->Characters8() + length, &used)
          : CharactersToDouble(record->Characters16(), record->Characters16() + length, &used);
  // The whole text must have been used: "3px" uses 1 of 3 characters and gives the fallback. A
  // zero or non-ASCII character inside the text cuts the copy short and fails the same way.
  return ValidateParsedDouble(value, used == length, fallback);
}

runtime_base::DecimalNumber ParseHtmlDecimalNumber(const RefString& text,
                                                   const runtime_base::DecimalNumber& fallback) {
  using runtime_base::DecimalNumber;
  if (text.IsEmpty()) return fallback;
  const char16_t c = text[0];
  if (c != '-' && c != '.' && !IsAsciiDigit(c)) return fallback;
  RefStringRecord* record = text.record();
  DecimalNumber value =
      record->Is8Bit()
          ? DecimalNumber::FromText(std::string_view(
                reinterpret_cast<const char*>(record->Characters8()), text.Length()))
          : DecimalNumber::FromText(std::u16string_view(record->Characters16(), text.Length()));
  // Values that are not finite leave before the range comparison below.
  if (!value.IsFinite()) return fallback;
  const DecimalNumber upper = DecimalNumber::FromDouble(kMaxHtmlNumber);
  if (value < -upper || value > upper) return fallback;
  if (value.IsZero()) return DecimalNumber(0);
  return value;
}

}  // namespace engine
