/*
 * Turns the text of HTML size attributes into numbers with a kind, and writes lengths, borders and
 * alignment into a property set. Two separate scanners do the reading: a list is cut at commas and
 * each piece goes through a token parser that always yields a dimension, while a single value can
 * be refused. The length converter builds on the single-value scanner, the border converter on an
 * integer parser, and the alignment converter on a word table. Style values come from the shared
 * StyleValuePool, and nothing else is kept between calls except one interned tag name.
 */
#include "engine/html/html_dimension.h"

#include <stdlib.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

// Accepts 9 to 13, so vertical tab (11) counts as space in a list piece, unlike in IsValueSpace.
bool IsListSpace(char16_t c) { return (c >= 9 && c <= 13) || c == 32; }
bool IsValueSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Reads `digits` as an unsigned 32-bit number; false when it does not fit.
bool ReadUnsigned(const std::u16string& digits, uint64_t* value) {
  uint64_t result = 0;
  for (char16_t c : digits) {
    result = result * 10 + (c - '0');
    // Checked after each digit, so `result` is at most 4294967295 before the next multiplication
    // and the 64-bit arithmetic cannot wrap, however long the digit run is.
    if (result > 0xFFFFFFFFu) return false;
  }
  *value = result;
  return true;
}

// Never fails: a blank piece or a number beyond 32 bits becomes relative 0, which keeps one entry
// per piece.
HtmlDimension ParseDimensionToken(const std::u16string& piece) {
  size_t i = 0;
  while (i < piece.size() && IsListSpace(piece[i])) ++i;
  if (i == piece.size()) return {kDimensionRelative, 0};
  std::u16string digits;
  while (i < piece.size() && IsDigit(piece[i])) digits.push_back(piece[i++]);
  double value = 0;
  // Without leading digits the value stays 0 and the '.' is not read as a fraction: "*" gives
  // relative 0, and ".5*" stops at the '.' and gives absolute 0.
  if (!digits.empty()) {
    uint64_t whole;
    if (!ReadUnsigned(digits, &whole)) return {kDimensionRelative, 0};
    value = static_cast<double>(whole);
    if (i == piece.size()) return {kDimensionAbsolute, value};
    if (piece[i] == '.') {
      ++i;
      std::u16string fraction;
      // Spaces between fraction digits are dropped, so "1. 5%" collects "5" and gives 1.5 percent.
      while (i < piece.size() && (IsDigit(piece[i]) || IsListSpace(piece[i]))) {
        if (IsDigit(piece[i])) fraction.push_back(piece[i]);
        ++i;
      }
      if (!fraction.empty()) {
        uint64_t part;
        if (!ReadUnsigned(fraction, &part)) return {kDimensionRelative, 0};
        // The scale follows the digit count, not the parsed number, so leading zeros keep their
        // weight: "05" is 5 / 100 = 0.05.
        double scale = 1;
        for (size_t n = 0; n < fraction.size(); ++n) scale *= 10;
        value += static_cast<double>(part) / scale;
      }
    }
  }
  while (i < piece.size() && IsListSpace(piece[i])) ++i;
  if (i == piece.size()) return {kDimensionAbsolute, value};
  if (piece[i] == '*') return {kDimensionRelative, value};
  if (piece[i] == '%') return {kDimensionPercentage, value};
  return {kDimensionAbsolute, value};
}

}  // namespace

std::vector<HtmlDimension> ParseDimensionList(const RefString& text) {
  std::vector<HtmlDimension> list;
  if (text.IsEmpty()) return list;
  uint32_t length = text.Length();
  // Drops one trailing comma only: "1,2," gives two entries, but "1,," still gives 1 and a
  // relative 0, and "," alone gives a single relative 0.
  if (text[length - 1] == ',') --length;
  std::u16string piece;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] == ',') {
      list.push_back(ParseDimensionToken(piece));
      piece.clear();
      continue;
    }
    piece.push_back(text[i]);
  }
  // The last piece has no comma after it, so it is added here, even when empty.
  list.push_back(ParseDimensionToken(piece));
  return list;
}

// `*result` is written only on success. Text after the number is ignored apart from the one
// character directly behind it, so "5px" is absolute 5 and "50 %" is absolute 50.
bool ParseDimensionValue(const RefString& text, HtmlDimension* result) {
  uint32_t i = 0;
  uint32_t length = text.Length();
  while (i < length && IsValueSpace(text[i])) ++i;
  if (i == length || !IsDigit(text[i])) return false;
  std::string number;
  while (i < length && IsDigit(text[i])) number.push_back(static_cast<char>(text[i++]));
  if (i < length && text[i] == '.') {
    number.push_back('.');
    ++i;
    while (i < length && IsDigit(text[i])) number.push_back(static_cast<char>(text[i++]));
  }
  char* end = nullptr;
  double value = strtod(number.c_str(), &end);
  if (end == number.c_str()) return false;
  int32_t kind = kDimensionAbsolute;
  if (i < length && text[i] == '%') kind = kDimensionPercentage;
  if (i < length && text[i] == '*') kind = kDimensionRelative;
  *result = {kind, value};
  return true;
}

void AddLengthToStyle(const Element& element, MutablePropertySet* style, int32_t property,
                      const RefString& value, bool allow_percentage) {
  if (value.IsEmpty()) return;
  HtmlDimension dimension;
  if (!ParseDimensionValue(value, &dimension)) return;
  // Has to run before the returns below, since a width they reject is still counted.
  if (property == kPropertyWidth && dimension.kind != kDimensionAbsolute) {
    Document* document = element.document();
    if (document != nullptr && document->frame() != nullptr) {
      document->CountFeatureUse(kRelativeWidthAttributeFeature);
    }
  }
  if (dimension.kind == kDimensionRelative) return;
  if (dimension.kind == kDimensionPercentage && !allow_percentage) return;
  int32_t unit = dimension.kind == kDimensionPercentage ? kUnitPercentage : kUnitPixels;
  (void)style->SetExpandingShorthand(
      property, StyleValuePool::Instance().CreateNumeric(dimension.value, unit), false);
}

uint32_t ParseBorderWidth(const Element& element, const RefString& value) {
  std::u16string units;
  for (uint32_t i = 0; i < value.Length(); ++i) units.push_back(value[i]);
  uint32_t width = 0;
  if (!units.empty() &&
      ParseHtmlNonNegativeInteger(units.data(), units.data() + units.size(), &width)) {
    return width;
  }
  static const InternedString* const kTable = new InternedString("table");
  // Null and empty differ here: a table with border="" gets 1, a table without the attribute gets
  // 0.
  return element.HasHtmlTagName(*kTable) && !value.IsNull() ? 1 : 0;
}

// Sets both properties even when the width comes out as 0.
void ApplyBorderAttributeToStyle(const Element& element, const RefString& value,
                                 MutablePropertySet* style) {
  StyleValuePool& pool = StyleValuePool::Instance();
  (void)style->SetExpandingShorthand(
      kPropertyBorderWidth, pool.CreateNumeric(ParseBorderWidth(element, value), kUnitPixels),
      false);
  (void)style->SetExpandingShorthand(kPropertyBorderStyle,
                                     pool.GetIdentifierStyleValue(kKeywordSolid), false);
}

void ApplyAlignmentAttributeToStyle(const RefString& value, MutablePropertySet* style) {
  struct Alignment {
    const char* word;
    int32_t float_keyword;  // 0: the float is left alone
    int32_t vertical_keyword;
  };
  static constexpr Alignment kAlignments[] = {
      {"absmiddle", 0, kKeywordMiddle},
      {"absbottom", 0, kKeywordBottom},
      {"left", kKeywordLeft, kKeywordTop},
      {"right", kKeywordRight, kKeywordTop},
      {"top", 0, kKeywordTop},
      {"middle", 0, kKeywordWebkitBaselineMiddle},
      {"center", 0, kKeywordMiddle},
      {"bottom", 0, kKeywordBaseline},
      {"texttop", 0, kKeywordTextTop},
  };
  StyleValuePool& pool = StyleValuePool::Instance();
  for (const Alignment& alignment : kAlignments) {
    if (!EqualsIgnoringAsciiCase(value, alignment.word)) continue;
    if (alignment.float_keyword != 0) {
      (void)style->SetExpandingShorthand(
          kPropertyFloat, pool.GetIdentifierStyleValue(alignment.float_keyword), false);
    }
    (void)style->SetExpandingShorthand(
        kPropertyVerticalAlign, pool.GetIdentifierStyleValue(alignment.vertical_keyword), false);
    // The words are distinct, so no later row could match.
    return;
  }
}

}  // namespace engine
