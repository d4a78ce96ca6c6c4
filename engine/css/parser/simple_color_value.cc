#include "engine/css/parser/simple_color_value.h"

#include <math.h>

#include "engine/css/parser/simple_keyword_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_number_text.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

// The alpha byte of d/10 for the one-digit alpha forms ".d" and "0.d": the general rule's result
// (round-to-nearest-even of d/10 x 255 as a float), listed so the common forms need no division.
constexpr uint8_t kSingleDigitAlpha[10] = {0, 26, 51, 76, 102, 128, 153, 178, 204, 230};

template <typename Char>
bool IsDigit(Char c) {
  return StyleTextUnit(c) >= '0' && StyleTextUnit(c) <= '9';
}

template <typename Char>
bool IsLetter(Char c, char lower) {
  return (StyleTextUnit(c) | 0x20) == static_cast<uint32_t>(lower);
}

template <typename Char>
void SkipWhitespace(const Char*& p, const Char* end) {
  while (p < end && IsAsciiWhitespace(static_cast<char16_t>(StyleTextUnit(*p)))) ++p;
}

uint32_t AlphaByteOf(double alpha) {
  if (alpha > 1) alpha = 1;
  return static_cast<uint32_t>(lrintf(static_cast<float>(alpha * 255)));
}

template <typename Char>
uint32_t NumberLength(const Char* start, const Char* end, char terminator) {
  bool seen_point = false;
  const Char* p = start;
  for (; p < end && StyleTextUnit(*p) != static_cast<uint32_t>(terminator); ++p) {
    if (IsDigit(*p)) continue;
    if (StyleTextUnit(*p) != '.' || seen_point) return 0;
    seen_point = true;
  }
  if (p == end) return 0;
  uint32_t count = static_cast<uint32_t>(p - start);
  if (count == 0 || (count == 1 && seen_point)) return 0;
  // Note: a '.' must be followed by a digit, as in a number token; "5." is not a number.
  if (StyleTextUnit(p[-1]) == '.') return 0;
  return count;
}

template <typename Char>
uint32_t DecimalNumber(const Char* start, const Char* end, char terminator, double* value) {
  uint32_t count = NumberLength(start, end, terminator);
  if (count == 0) return 0;
  // The nearest double, as the tokenizer reads the same digits.
  if (!ConvertStyleNumberText(start, count, value)) return 0;
  return count;
}

template <typename Char>
bool ColorComponent(const Char** cursor, const Char* end, char terminator, int32_t* kind,
                    uint32_t* channel) {
  const Char* p = *cursor;
  SkipWhitespace(p, end);
  if (p == end) return false;
  bool negative = StyleTextUnit(*p) == '-';
  if (negative) ++p;
  if (p == end || !IsDigit(*p)) return false;
  const Char* digits = p;
  double v = 0;
  bool capped = false;
  while (p < end && IsDigit(*p)) {
    if (!capped) {
      v = v * 10 + (StyleTextUnit(*p) - '0');
      if (v >= 255) {
        v = 255;
        capped = true;
      }
    }
    ++p;
  }
  if (p == end) return false;
  if (*kind == kColorComponentNumbers && (StyleTextUnit(*p) == '.' || StyleTextUnit(*p) == '%'))
    return false;
  if (StyleTextUnit(*p) == '.') {
    uint32_t count = NumberLength(p, end, '%');
    if (count == 0) return false;
    // Below the cap the whole number is read at once, so that it is the nearest double to the
    // text (as the tokenizer gives it) rather than a sum of two rounded parts.
    if (!capped && !ConvertStyleNumberText(digits, static_cast<uint32_t>(p - digits) + count, &v)) {
      return false;
    }
    p += count;
  }
  if (*kind == kColorComponentPercentages || (p < end && StyleTextUnit(*p) == '%')) {
    if (p == end || StyleTextUnit(*p) != '%') return false;
    *kind = kColorComponentPercentages;
    ++p;
    // The grammar's order of operations, so both give the same byte.
    v = v * 255 / 100;
    if (v > 255) v = 255;
  } else {
    *kind = kColorComponentNumbers;
  }
  SkipWhitespace(p, end);
  if (p == end || StyleTextUnit(*p) != static_cast<uint32_t>(terminator)) return false;
  ++p;
  *channel = negative ? 0 : static_cast<uint32_t>(v);
  *cursor = p;
  return true;
}

template <typename Char>
bool AlphaComponent(const Char** cursor, const Char* end, uint32_t* alpha) {
  const Char* p = *cursor;
  SkipWhitespace(p, end);
  bool negative = p < end && StyleTextUnit(*p) == '-';
  if (negative) ++p;
  ptrdiff_t r = end - p;
  if (r < 2 || StyleTextUnit(end[-1]) != ')' || !IsDigit(end[-2])) return false;
  uint32_t c = StyleTextUnit(*p);
  if (c != '.' && c != '0' && c != '1') {
    if (NumberLength(p, end, ')') == 0) return false;
    *alpha = negative ? 0 : 255;
  } else if (r == 2) {
    *alpha = negative || c == '0' ? 0 : 255;
  } else if (r == 3 && c == '.') {
    *alpha = negative ? 0 : kSingleDigitAlpha[StyleTextUnit(p[1]) - '0'];
  } else if (r == 4 && c == '0' && StyleTextUnit(p[1]) == '.') {
    *alpha = negative ? 0 : kSingleDigitAlpha[StyleTextUnit(p[2]) - '0'];
  } else {
    double value = 0;
    if (DecimalNumber(p, end, ')', &value) == 0) return false;
    *alpha = negative ? 0 : AlphaByteOf(value);
  }
  *cursor = end;
  return true;
}

template <typename Char>
bool HexColor(const Char* digits, uint32_t count, uint32_t* color) {
  if (count != 3 && count != 6) return false;
  char16_t wide[6];
  for (uint32_t i = 0; i < count; ++i) wide[i] = static_cast<char16_t>(StyleTextUnit(digits[i]));
  return ParseHexColor(wide, count, color);
}

// Whether bare digits read as a quirky colour give the same colour as the tokenized text: a
// text that starts with a letter is one identifier (its characters are the digits); one that
// starts with a digit is a number (or a dimension), which the colour grammar pads with zeros to
// six digits, so only six characters without an exponent letter read the same.
template <typename Char>
bool IsPlainQuirkyHexText(const Char* characters, uint32_t n) {
  if (!IsDigit(characters[0])) return true;
  if (n != 6) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (IsLetter(characters[i], 'e')) return false;
  }
  return true;
}

template <typename Char>
bool SimpleColor(uint32_t* color, const Char* characters, uint32_t n, bool quirks) {
  // 1. '#' and hexadecimal digits: nothing else is tried.
  if (n > 3 && StyleTextUnit(characters[0]) == '#') return HexColor(characters + 1, n - 1, color);
  // 2. Quirks mode reads bare hexadecimal digits too.
  if (quirks && (n == 3 || n == 6) && IsPlainQuirkyHexText(characters, n) &&
      HexColor(characters, n, color)) {
    return true;
  }
  const Char* end = characters + n;
  // 3. rgba(r, g, b, a).
  if (n > 4 && StyleTextUnit(characters[4]) == '(' && IsLetter(characters[0], 'r') &&
      IsLetter(characters[1], 'g') && IsLetter(characters[2], 'b') &&
      IsLetter(characters[3], 'a')) {
    const Char* p = characters + 5;
    int32_t kind = kColorComponentUndecided;
    uint32_t red, green, blue, alpha;
    if (!ColorComponent(&p, end, ',', &kind, &red) ||
        !ColorComponent(&p, end, ',', &kind, &green) ||
        !ColorComponent(&p, end, ',', &kind, &blue) || !AlphaComponent(&p, end, &alpha) ||
        p != end) {
      return false;
    }
    *color = alpha << 24 | red << 16 | green << 8 | blue;
    return true;
  }
  // 4. rgb(r, g, b).
  if (n > 3 && StyleTextUnit(characters[3]) == '(' && IsLetter(characters[0], 'r') &&
      IsLetter(characters[1], 'g') && IsLetter(characters[2], 'b')) {
    const Char* p = characters + 4;
    int32_t kind = kColorComponentUndecided;
    uint32_t red, green, blue;
    if (!ColorComponent(&p, end, ',', &kind, &red) ||
        !ColorComponent(&p, end, ',', &kind, &green) ||
        !ColorComponent(&p, end, ')', &kind, &blue) || p != end) {
      return false;
    }
    *color = 0xFF000000u | red << 16 | green << 8 | blue;
    return true;
  }
  return false;
}

}  // namespace

const StyleValue* ParseSimpleColorValue(const RefString& text, int32_t parser_mode) {
  StyleValuePool& pool = StyleValuePool::Instance();
  // 1. A colour keyword stays an identifier (its colour is found later).
  int32_t keyword = KeywordIdOfText(text);
  if (IsColorKeyword(keyword)) {
    if (!IsKeywordAllowedInMode(keyword, parser_mode)) return nullptr;
    return pool.GetIdentifierStyleValue(keyword);
  }
  // 2. The characters as a colour.
  uint32_t color = 0;
  RefStringRecord* record = text.record();
  if (record == nullptr) return nullptr;
  bool quirks = parser_mode == kQuirksParserMode;
  bool ok = record->Is8Bit()
                ? ParseSimpleColor(&color, reinterpret_cast<const char*>(record->Characters8()),
                                   record->length, quirks)
                : ParseSimpleColor(&color, record->Characters16(), record->length, quirks);
  return ok ? pool.GetColorStyleValue(color) : nullptr;
}

bool ParseSimpleColor(uint32_t* color, const char* characters, uint32_t length, bool quirks) {
  return SimpleColor(color, characters, length, quirks);
}
bool ParseSimpleColor(uint32_t* color, const char16_t* characters, uint32_t length, bool quirks) {
  return SimpleColor(color, characters, length, quirks);
}

bool ParseColorComponent(const char** cursor, const char* end, char terminator, int32_t* kind,
                         uint32_t* channel) {
  return ColorComponent(cursor, end, terminator, kind, channel);
}
bool ParseColorComponent(const char16_t** cursor, const char16_t* end, char terminator,
                         int32_t* kind, uint32_t* channel) {
  return ColorComponent(cursor, end, terminator, kind, channel);
}

bool ParseAlphaComponent(const char** cursor, const char* end, uint32_t* alpha) {
  return AlphaComponent(cursor, end, alpha);
}
bool ParseAlphaComponent(const char16_t** cursor, const char16_t* end, uint32_t* alpha) {
  return AlphaComponent(cursor, end, alpha);
}

uint32_t DecimalNumberLength(const char* start, const char* end, char terminator) {
  return NumberLength(start, end, terminator);
}
uint32_t DecimalNumberLength(const char16_t* start, const char16_t* end, char terminator) {
  return NumberLength(start, end, terminator);
}

uint32_t ParseDecimalNumber(const char* start, const char* end, char terminator, double* value) {
  return DecimalNumber(start, end, terminator, value);
}
uint32_t ParseDecimalNumber(const char16_t* start, const char16_t* end, char terminator,
                            double* value) {
  return DecimalNumber(start, end, terminator, value);
}

}  // namespace engine
