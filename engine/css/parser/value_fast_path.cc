#include "engine/css/parser/value_fast_path.h"

#include <string.h>

#include "base/text/ascii_case.h"
#include "engine/css/parser/simple_color_value.h"
#include "engine/css/parser/simple_keyword_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_number_text.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

constexpr int16_t kNonNegativeLengthProperties[] = {20,  60,  155, 160, 166, 170, 201, 202, 203,
                                                    204, 232, 233, 234, 235, 249, 253, 254, 263,
                                                    353, 354, 384, 385, 386, 387, 388, 389, 414};
constexpr int16_t kSignedLengthProperties[] = {94,  125, 126, 175, 185, 186, 187, 188, 212,
                                               251, 297, 355, 357, 361, 362, 419, 420};
constexpr int16_t kColorProperties[] = {15,  49,  63,  77,  82,  88,  102, 114, 131, 143, 177,
                                        222, 269, 271, 286, 317, 321, 325, 331, 399, 402, 405};

template <size_t N>
bool Contains(const int16_t (&ids)[N], int32_t property) {
  for (int16_t id : ids) {
    if (id == property) return true;
  }
  return false;
}

template <typename Char>
uint32_t Lower(Char c) {
  return base::LowerAsciiUnit(StyleTextUnit(c));
}

// The blanks that separate transform functions (and surround their arguments).
template <typename Char>
bool IsTransformSpace(Char c) {
  uint32_t u = StyleTextUnit(c);
  return u == ' ' || u == '\t' || u == '\n';
}

// The unit a length text ends with: 'px' (either case), '%' or none, and the length of the
// number before it.
template <typename Char>
int32_t SplitLengthUnit(const Char* characters, uint32_t n, uint32_t* number_length) {
  if (n > 2 && Lower(characters[n - 2]) == 'p' && Lower(characters[n - 1]) == 'x') {
    *number_length = n - 2;
    return kUnitPixels;
  }
  if (n > 1 && StyleTextUnit(characters[n - 1]) == '%') {
    *number_length = n - 1;
    return kUnitPercentage;
  }
  *number_length = n;
  return kUnitNumber;
}

// The grammar family of the geometry properties of graphics elements, which read a unitless
// number as a length of unit 17 in every mode.
constexpr int32_t kUnitlessGeometryFamily = 15;
// The grammar families whose colours take the quirky forms (bare hexadecimal digits) in quirks
// mode.
constexpr int32_t kQuirkyColorFamily = 1;
constexpr int32_t kSideColorFamily = 8;
constexpr int32_t kNoGrammarFamily = 42;

// Whether the full parser has a grammar for the property's values. Note: a property without one
// refuses every value but the CSS-wide keywords, so the length and colour forms must not be
// taken for it either.
bool HasValueGrammar(int32_t property) {
  return PropertyOwnGrammar(property) != PropertyGrammar::kNone ||
         PropertyGrammarFamily(property) != kNoGrammarFamily;
}

template <typename Char>
const NumericStyleValue* SimpleLength(int32_t property, const Char* characters, uint32_t n,
                                      int32_t mode) {
  bool allows_negative = false;
  if (mode == kViewportDescriptorParserMode ||
      !IsSimpleLengthProperty(property, &allows_negative) || !HasValueGrammar(property)) {
    return nullptr;
  }
  if (PropertyGrammarFamily(property) == kUnitlessGeometryFamily) mode = kUnitlessLengthParserMode;
  uint32_t number_length = 0;
  int32_t unit = SplitLengthUnit(characters, n, &number_length);
  double value = 0;
  if (!ConvertStyleNumberText(characters, number_length, &value)) return nullptr;
  if (unit == kUnitNumber) {
    if (mode == kUnitlessLengthParserMode) {
      unit = kUnitUserUnits;
    } else {
      if (value != 0) return nullptr;
      unit = kUnitPixels;
    }
  }
  if (value < 0 && !allows_negative) return nullptr;
  return StyleValuePool::Instance().CreateNumeric(value, unit);
}

// --- Transforms ---

// The text matches `name` (lower-case) at `p`, letters compared without case, other characters
// exactly.
template <typename Char>
bool MatchesName(const Char* p, const char* name) {
  for (; *name != '\0'; ++p, ++name) {
    uint32_t expected = static_cast<uint8_t>(*name);
    uint32_t actual = expected >= 'a' && expected <= 'z' ? Lower(*p) : StyleTextUnit(*p);
    if (actual != expected) return false;
  }
  return true;
}

template <typename Char>
const Char* Find(const Char* p, const Char* end, char c) {
  for (; p < end; ++p) {
    if (StyleTextUnit(*p) == static_cast<uint32_t>(c)) return p;
  }
  return nullptr;
}

// One argument ending at the next `separator`: trims the blanks around it (whitespace around
// arguments is plain CSS) and reads what is left as a number. Moves `*cursor` past the separator.
template <typename Char>
bool ReadArgument(const Char** cursor, const Char* end, char separator, const Char** start,
                  uint32_t* length) {
  const Char* stop = Find(*cursor, end, separator);
  if (stop == nullptr) return false;
  const Char* first = *cursor;
  const Char* last = stop;
  while (first < last && IsTransformSpace(*first)) ++first;
  while (last > first && IsTransformSpace(last[-1])) --last;
  *start = first;
  *length = static_cast<uint32_t>(last - first);
  *cursor = stop + 1;
  return true;
}

template <typename Char>
bool LengthArguments(const Char** cursor, const Char* end, uint32_t count,
                     FunctionStyleValue* function) {
  StyleValuePool& pool = StyleValuePool::Instance();
  for (uint32_t i = 0; i < count; ++i) {
    const Char* argument = nullptr;
    uint32_t length = 0;
    if (!ReadArgument(cursor, end, i + 1 == count ? ')' : ',', &argument, &length)) return false;
    uint32_t number_length = 0;
    int32_t unit = SplitLengthUnit(argument, length, &number_length);
    if (unit == kUnitPercentage) return false;
    double value = 0;
    if (!ConvertStyleNumberText(argument, number_length, &value)) return false;
    if (unit == kUnitNumber && value != 0) return false;
    function->Append(pool.CreateNumeric(value, kUnitPixels));
  }
  return true;
}

template <typename Char>
bool NumberArguments(const Char** cursor, const Char* end, uint32_t count,
                     FunctionStyleValue* function) {
  StyleValuePool& pool = StyleValuePool::Instance();
  for (uint32_t i = 0; i < count; ++i) {
    const Char* argument = nullptr;
    uint32_t length = 0;
    if (!ReadArgument(cursor, end, i + 1 == count ? ')' : ',', &argument, &length)) return false;
    double value = 0;
    // Clamped into the float range by the conversion, as number tokens are.
    if (!ConvertStyleNumberText(argument, length, &value)) return false;
    function->Append(pool.CreateNumeric(value, kUnitNumber));
  }
  return true;
}

template <typename Char>
const FunctionStyleValue* TransformFunction(const Char** cursor, const Char* end) {
  const Char* p = *cursor;
  if (end - p < 12) return nullptr;
  int32_t keyword = 0;
  uint32_t count = 0;
  bool lengths = true;
  const Char* arguments = nullptr;
  if (MatchesName(p, "translate")) {
    const Char* q = p + 9;
    if (StyleTextUnit(*q) == '(') {
      keyword = kKeywordTranslate;
      count = 2;
      arguments = q + 1;
    } else if (MatchesName(q, "3d(")) {
      keyword = kKeywordTranslate3d;
      count = 3;
      arguments = q + 3;
    } else if (StyleTextUnit(q[1]) == '(') {
      uint32_t axis = Lower(*q);
      keyword = axis == 'x'   ? kKeywordTranslatex
                : axis == 'y' ? kKeywordTranslatey
                : axis == 'z' ? kKeywordTranslatez
                              : 0;
      count = 1;
      arguments = q + 2;
    }
  } else if (MatchesName(p, "matrix3d(")) {
    keyword = kKeywordMatrix3d;
    count = 16;
    lengths = false;
    arguments = p + 9;
  } else if (MatchesName(p, "scale3d(")) {
    keyword = kKeywordScale3d;
    count = 3;
    lengths = false;
    arguments = p + 8;
  }
  if (keyword == 0) return nullptr;
  FunctionStyleValue* function = FunctionStyleValue::Create(keyword);
  p = arguments;
  bool ok = lengths ? LengthArguments(&p, end, count, function)
                    : NumberArguments(&p, end, count, function);
  if (!ok) return nullptr;
  *cursor = p;
  return function;
}

template <typename Char>
bool SimpleTransformText(const Char* characters, uint32_t n) {
  const Char* p = characters;
  const Char* end = characters + n;
  while (p < end) {
    if (IsTransformSpace(*p)) {
      ++p;
      continue;
    }
    if (end - p < 12) return false;
    // The first letter and the letter that ends the name give its length.
    uint32_t first = Lower(*p);
    ptrdiff_t name_end;
    if (first == 'm' && Lower(p[7]) == 'd') {
      name_end = 8;
    } else if (first == 's' && Lower(p[6]) == 'd') {
      name_end = 7;
    } else if (first == 't' && Lower(p[8]) == 'e') {
      name_end = 9;
    } else {
      return false;
    }
    p += name_end;
    if (p >= end) return false;
    const Char* close = Find(p, end, ')');
    if (close == nullptr) return false;
    p = close + 1;
  }
  return true;
}

template <typename Char>
const StyleValueList* SimpleTransform(const Char* characters, uint32_t n) {
  if (!SimpleTransformText(characters, n)) return nullptr;
  const Char* p = characters;
  const Char* end = characters + n;
  StyleValueList* list = nullptr;
  while (p < end) {
    if (IsTransformSpace(*p)) {
      ++p;
      continue;
    }
    const FunctionStyleValue* function = TransformFunction(&p, end);
    if (function == nullptr) return nullptr;
    if (list == nullptr) list = StyleValueList::Create(kSpaceSeparator);
    list->Append(function);
  }
  return list;
}

}  // namespace

bool IsSimpleLengthProperty(int32_t property, bool* allows_negative) {
  if (Contains(kNonNegativeLengthProperties, property)) {
    *allows_negative = false;
    return true;
  }
  if (Contains(kSignedLengthProperties, property)) {
    *allows_negative = true;
    return true;
  }
  return false;
}

bool IsSimpleColorProperty(int32_t property) { return Contains(kColorProperties, property); }

const NumericStyleValue* ParseSimpleLengthValue(int32_t property, const RefString& text,
                                                int32_t parser_mode) {
  RefStringRecord* record = text.record();
  if (record == nullptr || record->length == 0) return nullptr;
  if (record->Is8Bit()) {
    return SimpleLength(property, reinterpret_cast<const char*>(record->Characters8()),
                        record->length, parser_mode);
  }
  return SimpleLength(property, record->Characters16(), record->length, parser_mode);
}

const StyleValueList* ParseSimpleTransformValue(const char* characters, uint32_t length) {
  return SimpleTransform(characters, length);
}
const StyleValueList* ParseSimpleTransformValue(const char16_t* characters, uint32_t length) {
  return SimpleTransform(characters, length);
}

bool IsSimpleTransformText(const char* characters, uint32_t length) {
  return SimpleTransformText(characters, length);
}
bool IsSimpleTransformText(const char16_t* characters, uint32_t length) {
  return SimpleTransformText(characters, length);
}

const StyleValue* ParseValueFastPath(int32_t property, const RefString& text, int32_t parser_mode) {
  if (text.IsEmpty()) return nullptr;
  if (const StyleValue* length = ParseSimpleLengthValue(property, text, parser_mode)) {
    return length;
  }
  if (IsSimpleColorProperty(property)) {
    if (!HasValueGrammar(property)) return nullptr;
    // Only some colour grammars take the quirky forms; the others read quirks-mode text as
    // standard text.
    int32_t family = PropertyGrammarFamily(property);
    if (parser_mode == kQuirksParserMode && family != kQuirkyColorFamily &&
        family != kSideColorFamily) {
      parser_mode = kStandardParserMode;
    }
    return ParseSimpleColorValue(text, parser_mode);
  }
  if (const StyleValue* keyword = ParseSimpleKeywordValue(property, text, parser_mode)) {
    return keyword;
  }
  // Note: in the unitless-length mode a bare 0 argument is a length of unit 17 to the grammar,
  // not the 0px this path makes, so transforms there take the full parser.
  if (property != kPropertyTransform || parser_mode == kUnitlessLengthParserMode) return nullptr;
  RefStringRecord* record = text.record();
  if (record->Is8Bit()) {
    return ParseSimpleTransformValue(reinterpret_cast<const char*>(record->Characters8()),
                                     record->length);
  }
  return ParseSimpleTransformValue(record->Characters16(), record->length);
}

}  // namespace engine
