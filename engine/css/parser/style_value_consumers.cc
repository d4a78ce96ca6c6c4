/*
 * Turns the tokens at the front of a range into style values, one CSS value at a time: keywords,
 * strings, numbers, lengths, angles, URLs and colours. A consumer peeks first and advances the
 * caller's range only once the value is accepted, so a caller can try one consumer after another
 * on the same position. Plain tokens take a direct path; where calc() is accepted it goes through
 * a helper that parses on a copy and writes the copy back on commit. Colour functions work the
 * same way, with channel parsers running on a separate range over the function's contents. Simple
 * results come from the shared value pool.
 */
#include "engine/css/parser/style_value_consumers.h"

#include <math.h>
#include <stdio.h>

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

// A math function at the range's current token, parsed on a copy; Commit moves the caller's
// range past it.
class MathFunctionParser {
 public:
  // The work happens at construction. If the token is not a calc function, or its contents do not
  // parse, calc_ stays null and the caller's range is untouched, so dropping the object is all a
  // refusal takes.
  MathFunctionParser(StyleTokenRange& range, int32_t value_range) : range_(range), copy_(range) {
    const StyleToken& token = copy_.Peek();
    if (token.type() != kFunctionToken ||
        (!TextIsIgnoringAsciiCase(token, "calc") &&
         !TextIsIgnoringAsciiCase(token, "-webkit-calc"))) {
      return;
    }
    StyleTokenRange contents = copy_.ConsumeBlock();
    copy_.ConsumeWhitespace();
    calc_ = ParseCalcValue(contents, value_range);
  }
  // Reports kCalcOther when nothing was parsed. Callers compare the result with the categories
  // they accept, and that one test also rules out a null calc_.
  int32_t category() const { return calc_ != nullptr ? calc_->category() : kCalcOther; }
  const CalcValue* calc() const { return calc_; }
  // Call only after category() has matched an accepted category, since calc_ may otherwise be
  // null. Keeps the expression as a calculated value; CommitNumber instead reduces it to its
  // number.
  const StyleValue* Commit() {
    range_ = copy_;
    return NumericStyleValue::CreateCalculated(calc_);
  }
  double CommitNumber() {
    range_ = copy_;
    return calc_->DoubleValue();
  }

 private:
  // Refers to the caller's own range, so this object must not outlive it.
  StyleTokenRange& range_;
  StyleTokenRange copy_;
  const CalcValue* calc_ = nullptr;
};

// The unit is a separate argument because it can differ from the token's own: ConsumeLength turns
// a unitless 0 into pixels this way.
const StyleValue* Number(const StyleToken& token, int32_t unit) {
  return Pool().CreateNumeric(token.number(), unit);
}

}  // namespace

bool ConsumeComma(StyleTokenRange& range) {
  if (range.Peek().type() != kCommaToken) return false;
  range.ConsumeIncludingWhitespace();
  return true;
}

bool ConsumeSlash(StyleTokenRange& range) {
  if (!range.Peek().IsDelimiter('/')) return false;
  range.ConsumeIncludingWhitespace();
  return true;
}

const StyleValue* ConsumeIdent(StyleTokenRange& range) {
  if (range.Peek().type() != kIdentToken) return nullptr;
  // Read before consuming, because Peek gives the next token once the range has moved.
  int32_t keyword = range.Peek().KeywordId();
  range.ConsumeIncludingWhitespace();
  return Pool().GetIdentifierStyleValue(keyword);
}

// Both bounds are inclusive. The grammar relies on the keyword ids of a group being numbered
// consecutively, so reordering the keyword table changes what is accepted here.
const StyleValue* ConsumeIdentRange(StyleTokenRange& range, int32_t low, int32_t high) {
  int32_t keyword = range.Peek().KeywordId();
  if (keyword < low || keyword > high) return nullptr;
  return ConsumeIdent(range);
}

const StyleValue* ConsumeIdentIfOneOf(StyleTokenRange& range, const int32_t* keywords) {
  int32_t keyword = range.Peek().KeywordId();
  // Zero ends the list, so a token whose keyword id is 0 can never match.
  for (; *keywords != 0; ++keywords) {
    if (*keywords == keyword) return ConsumeIdent(range);
  }
  return nullptr;
}

// Makes at most two passes, filling one slot per pass. A keyword that both predicates accept goes
// to the first slot if it is free, otherwise to the second. A repeated or foreign keyword ends the
// loop and stays in the range for the caller to deal with.
const StyleValue* ConsumeKeywordPairInAnyOrder(StyleTokenRange& range, bool (*first)(int32_t),
                                               bool (*second)(int32_t)) {
  const StyleValue* first_value = nullptr;
  const StyleValue* second_value = nullptr;
  for (int i = 0; i < 2; ++i) {
    // A token that is not an identifier is offered to the predicates as 0.
    const int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
    if (first_value == nullptr && first(keyword)) {
      first_value = ConsumeIdent(range);
    } else if (second_value == nullptr && second(keyword)) {
      second_value = ConsumeIdent(range);
    } else {
      break;
    }
  }
  // At most one slot is filled here, so this returns that value, or null if both are empty.
  if (first_value == nullptr || second_value == nullptr) {
    return first_value != nullptr ? first_value : second_value;
  }
  // Appending by slot and not by source order gives both spellings of a pair the same list.
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(first_value);
  list->Append(second_value);
  return list;
}

// Compares the text in any letter case. ConsumeCustomIdent refuses these words, so they cannot be
// taken as author-chosen names.
bool IsReservedIdentifier(const StyleToken& token) {
  return token.TextEqualsIgnoringCase("initial") || token.TextEqualsIgnoringCase("inherit") ||
         token.TextEqualsIgnoringCase("unset") || token.TextEqualsIgnoringCase("default");
}

const StyleValue* ConsumeCustomIdent(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() != kIdentToken || IsReservedIdentifier(token)) return nullptr;
  RefString text = range.ConsumeIncludingWhitespace().InternedText();
  return MakeStyleValue<CustomIdentStyleValue>(InternedString(text));
}

const StyleValue* ConsumeString(StyleTokenRange& range) {
  if (range.Peek().type() != kStringToken) return nullptr;
  return MakeStyleValue<StringStyleValue>(range.ConsumeIncludingWhitespace().TextString());
}

// Accepts a number token without a fraction or a calc() that counts as an integer, in both cases
// not below minimum. The calc() is reduced to its number, so callers get a plain integer value
// either way.
const StyleValue* ConsumeInteger(StyleTokenRange& range, double minimum) {
  const StyleToken& token = range.Peek();
  if (token.type() == kNumberToken) {
    if (token.HasFraction() || token.number() < minimum) return nullptr;
    return Pool().CreateNumeric(range.ConsumeIncludingWhitespace().number(), kUnitInteger);
  }
  // Parsed without a range limit because the minimum is checked below, before anything is
  // committed.
  MathFunctionParser math(range, kValueRangeAll);
  if (math.category() != kCalcNumber || !math.calc()->is_integer()) return nullptr;
  if (math.calc()->DoubleValue() < minimum) return nullptr;
  return Pool().CreateNumeric(math.CommitNumber(), kUnitInteger);
}

// Gives the bare number without making a style value; the alpha channels use it. On failure *out
// is not written.
bool ConsumeNumberRaw(StyleTokenRange& range, double* out) {
  if (range.Peek().type() == kNumberToken) {
    *out = range.ConsumeIncludingWhitespace().number();
    return true;
  }
  MathFunctionParser math(range, kValueRangeAll);
  if (math.category() != kCalcNumber) return false;
  *out = math.CommitNumber();
  return true;
}

const StyleValue* ConsumeNumber(StyleTokenRange& range, int32_t value_range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kNumberToken) {
    if (value_range == kValueRangeNonNegative && token.number() < 0) return nullptr;
    return Number(range.ConsumeIncludingWhitespace(), token.unit());
  }
  MathFunctionParser math(range, kValueRangeAll);
  if (math.category() != kCalcNumber) return nullptr;
  // A negative calc() result is refused here, just as a negative token is, because the expression
  // is about to be reduced to a plain number.
  if (value_range == kValueRangeNonNegative && math.calc()->DoubleValue() < 0) return nullptr;
  bool integer = math.calc()->is_integer();
  return Pool().CreateNumeric(math.CommitNumber(), integer ? kUnitInteger : kUnitNumber);
}

// Mode decides three things: whether the quirky em unit counts, whether a non-zero number may lack
// a unit, and whether calc() is accepted.
const StyleValue* ConsumeLength(StyleTokenRange& range, int32_t mode, int32_t value_range,
                                int32_t unitless_quirk) {
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken) {
    int32_t unit = token.unit();
    // Relies on the length units lying together in the unit enumeration between kUnitEms and
    // kUnitUserUnits. Dimensions outside it, such as angles, are refused.
    bool length = (unit >= kUnitEms && unit <= kUnitUserUnits) ||
                  (unit == kUnitQuirkyEms && mode == kUserAgentSheetParserMode);
    if (!length) return nullptr;
    if (value_range == kValueRangeNonNegative && token.number() < 0) return nullptr;
    return Number(range.ConsumeIncludingWhitespace(), unit);
  }
  if (token.type() == kNumberToken) {
    bool unitless_allowed = mode == kUnitlessLengthParserMode ||
                            (mode == kQuirksParserMode && unitless_quirk == kUnitlessQuirkAllow);
    // Zero needs no unit in any mode. A bare 5 is refused in ordinary parsing, becomes 5 pixels in
    // quirks mode with the quirk allowed, and 5 user units in the unitless mode.
    if (!(token.number() == 0) && !unitless_allowed) return nullptr;
    if (value_range == kValueRangeNonNegative && token.number() < 0) return nullptr;
    int32_t unit = mode == kUnitlessLengthParserMode ? kUnitUserUnits : kUnitPixels;
    return Number(range.ConsumeIncludingWhitespace(), unit);
  }
  if (mode == kUnitlessLengthParserMode) return nullptr;
  // The value range is handed to the calc() parser; unlike in ConsumeNumber, no sign check follows
  // here.
  MathFunctionParser math(range, value_range);
  if (math.category() != kCalcLength) return nullptr;
  return math.Commit();
}

const StyleValue* ConsumePercent(StyleTokenRange& range, int32_t value_range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kPercentageToken) {
    if (value_range == kValueRangeNonNegative && token.number() < 0) return nullptr;
    return Number(range.ConsumeIncludingWhitespace(), kUnitPercentage);
  }
  MathFunctionParser math(range, value_range);
  if (math.category() != kCalcPercent) return nullptr;
  return math.Commit();
}

// Tokens are passed on to the two narrower consumers, but calc() is parsed here: an expression
// mixing a length and a percentage belongs to a category that both of them refuse.
const StyleValue* ConsumeLengthOrPercent(StyleTokenRange& range, int32_t mode, int32_t value_range,
                                         int32_t unitless_quirk) {
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken || token.type() == kNumberToken) {
    return ConsumeLength(range, mode, value_range, unitless_quirk);
  }
  if (token.type() == kPercentageToken) return ConsumePercent(range, value_range);
  MathFunctionParser math(range, value_range);
  int32_t category = math.category();
  bool accepted =
      category == kCalcLength || category == kCalcPercent || category == kCalcPercentLength;
  // In this mode a bare number is a length, so expressions containing plain numbers are accepted
  // as well.
  if (mode == kUnitlessLengthParserMode) {
    accepted |= category == kCalcNumber || category == kCalcPercentNumber ||
                category == kCalcLengthNumber || category == kCalcPercentLengthNumber;
  }
  if (!accepted) return nullptr;
  return math.Commit();
}

// Accepts the consecutive units from degrees to turns, a unitless 0, which becomes 0 degrees, or a
// calc() of the angle category.
const StyleValue* ConsumeAngle(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken && token.unit() >= kUnitDegrees &&
      token.unit() <= kUnitTurns) {
    return Number(range.ConsumeIncludingWhitespace(), token.unit());
  }
  if (token.type() == kNumberToken && token.number() == 0) {
    range.ConsumeIncludingWhitespace();
    return Pool().CreateNumeric(0, kUnitDegrees);
  }
  MathFunctionParser math(range, kValueRangeAll);
  if (math.category() != kCalcAngle) return nullptr;
  return math.Commit();
}

const StyleValue* ConsumeTime(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken &&
      (token.unit() == kUnitMilliseconds || token.unit() == kUnitSeconds)) {
    return Number(range.ConsumeIncludingWhitespace(), token.unit());
  }
  MathFunctionParser math(range, kValueRangeAll);
  if (math.category() != kCalcTime) return nullptr;
  return math.Commit();
}

// Takes dimension tokens only; a math function is refused.
const StyleValue* ConsumeResolution(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() != kDimensionToken || token.unit() < kUnitDotsPerPixel ||
      token.unit() > kUnitDotsPerCentimeter) {
    return nullptr;
  }
  return Number(range.ConsumeIncludingWhitespace(), token.unit());
}

// The three keywords stay identifiers and are not resolved to a length here. Other widths must not
// be negative.
const StyleValue* ConsumeLineWidth(StyleTokenRange& range, int32_t mode, int32_t unitless_quirk) {
  int32_t keyword = range.Peek().KeywordId();
  if (keyword == kKeywordThin || keyword == kKeywordThick || keyword == kKeywordMedium) {
    return ConsumeIdent(range);
  }
  return ConsumeLength(range, mode, kValueRangeNonNegative, unitless_quirk);
}

// Handles both token forms: an unquoted URL arrives as one token, a quoted one as a function
// holding a string. The result carries the text as written and the address completed by the
// context.
const StyleValue* ConsumeUrlValue(StyleTokenRange& range, const StyleParserContext& context) {
  const StyleToken& token = range.Peek();
  RefString text;
  StyleTokenRange copy = range;
  if (token.type() == kUrlToken) {
    text = copy.ConsumeIncludingWhitespace().TextString();
  } else if (token.FunctionKeywordId() == kKeywordUrl) {
    StyleTokenRange contents = copy.ConsumeBlock();
    copy.ConsumeWhitespace();
    const StyleToken& first = contents.ConsumeIncludingWhitespace();
    // The string must be the only thing in the parentheses.
    if (first.type() != kStringToken || !contents.AtEnd()) return nullptr;
    text = first.TextString();
  } else {
    return nullptr;
  }
  // An empty URL is refused before the range is moved, so the caller still sees the token.
  if (text.IsEmpty()) return nullptr;
  range = copy;
  RefString absolute;
  std::string completed = context.CompleteUrl(text);
  MakeRefStringFromUtf8(&absolute, completed.data(), completed.size());
  return MakeStyleValue<UrlStyleValue>(InternedString(text), InternedString(absolute));
}

// --- Colours ---

bool IsColorKeyword(int32_t keyword) {
  return keyword == kKeywordMenu || (keyword >= kKeywordAqua && keyword <= kKeywordWebkitText) ||
         (keyword >= kKeywordAliceblue && keyword <= kKeywordYellowgreen);
}

// Writes an opaque colour with alpha in the top byte, and leaves *color alone on failure.
bool ParseHexColor(const char16_t* digits, uint32_t length, uint32_t* color) {
  if (length != 3 && length != 6) return false;
  uint32_t value = 0;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = digits[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = (c | 0x20) - 'a' + 10;
    } else {
      return false;
    }
    value = value * 16 + digit;
  }
  if (length == 3) {
    uint32_t r = (value >> 8) & 0xF;
    uint32_t g = (value >> 4) & 0xF;
    uint32_t b = value & 0xF;
    // Multiplying by 17 repeats a hex digit: 0xF * 17 is 0xFF and 8 * 17 is 0x88. The text 0f8
    // therefore gives 0xFF00FF88.
    value = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
  }
  *color = 0xFF000000u | value;
  return true;
}

namespace {

bool ParseHexText(const StyleToken& token, uint32_t* color) {
  char16_t digits[8];
  // Must come before the copy, which would otherwise run past the end of digits on a long token.
  if (token.length > 6) return false;
  for (uint32_t i = 0; i < token.length; ++i) digits[i] = token.CharacterAt(i);
  return ParseHexColor(digits, token.length, color);
}

// Without the quirk only a hash token can match. With it, the hex text is rebuilt from whatever
// token the tokenizer made of it: a number, a number with letters as its unit, or an identifier.
bool ConsumeHashColor(StyleTokenRange& range, uint32_t* color, bool accept_quirky_colors) {
  const StyleToken& token = range.Peek();
  if (token.type() == kHashToken) {
    if (!ParseHexText(token, color)) return false;
    range.ConsumeIncludingWhitespace();
    return true;
  }
  if (!accept_quirky_colors) return false;
  std::u16string text;
  // The upper limit keeps the printed number to six digits.
  if ((token.type() == kNumberToken || token.type() == kDimensionToken) && !token.HasFraction() &&
      token.number() >= 0 && token.number() < 1000000) {
    char buffer[16];
    snprintf(buffer, sizeof(buffer), "%d", static_cast<int32_t>(token.number()));
    for (char* c = buffer; *c != '\0'; ++c) text.push_back(static_cast<char16_t>(*c));
    // For a text like 12ab the letters are the token's unit, so they are put back after the
    // digits.
    if (token.type() == kDimensionToken) {
      for (uint32_t i = 0; i < token.length; ++i) text.push_back(token.CharacterAt(i));
    }
    while (text.size() < 6) text.insert(text.begin(), u'0');
  } else if (token.type() == kIdentToken) {
    for (uint32_t i = 0; i < token.length; ++i) text.push_back(token.CharacterAt(i));
  } else {
    return false;
  }
  // Number forms were padded with leading zeros, so 123 means 000123 and not the three-digit
  // shorthand. Identifiers are not padded and must have exactly three or six characters. Seven or
  // more characters are refused for both.
  if (text.size() != 3 && text.size() != 6) return false;
  if (!ParseHexColor(text.data(), static_cast<uint32_t>(text.size()), color)) return false;
  range.ConsumeIncludingWhitespace();
  return true;
}

// Clamps to 0 to 255 and drops the fraction: 50% is 127.5 and gives 127. Clamping comes before the
// cast, so a huge component cannot overflow it.
int32_t ChannelByte(double component, bool percentage) {
  if (percentage) component = component * 255 / 100;
  if (component >= 255) return 255;
  if (component <= 0) return 0;
  return static_cast<int32_t>(component);
}

int32_t ColorComponentToByte(const StyleValue* value) {
  const auto& number = To<NumericStyleValue>(*value);
  return ChannelByte(number.DoubleValue(), number.UnitType() == kUnitPercentage);
}

uint32_t AlphaByte(double alpha) {
  // Clamped to 0 to 1 first, then rounded, unlike the colour channels: 0.5 becomes 127.5 and, in
  // the default rounding mode, 128.
  alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
  return static_cast<uint32_t>(lrintf(static_cast<float>(alpha * 255)));
}

// Passed as the minimum where ConsumeInteger needs one but negative channels are to be clamped to
// 0, not refused.
constexpr double kChannelLowBound = -1e30;

// One channel of rgb() after the first, as a byte: an integer, or a percentage when the first
// channel was one. Optimization: a plain number or percentage token is read where it stands,
// giving what its value would give, without making the value; math functions go the general way.
bool ConsumeRgbChannel(StyleTokenRange& contents, bool percentage, int32_t* byte) {
  const StyleToken& token = contents.Peek();
  if (token.type() == (percentage ? kPercentageToken : kNumberToken)) {
    // Repeats the refusals ConsumeInteger makes for a number token, so both paths accept the same
    // input.
    if (!percentage && (token.HasFraction() || token.number() < kChannelLowBound)) return false;
    // The value pool reads an infinite number as 0.
    double number = isinf(token.number()) ? 0 : token.number();
    *byte = ChannelByte(number, percentage);
    contents.ConsumeIncludingWhitespace();
    return true;
  }
  // A plain token of the other kind also lands here and gets null, which is how mixing numbers and
  // percentages is refused.
  const StyleValue* value = percentage ? ConsumePercent(contents, kValueRangeAll)
                                       : ConsumeInteger(contents, kChannelLowBound);
  if (value == nullptr) return false;
  *byte = ColorComponentToByte(value);
  return true;
}

// Takes the contents by value, so returning early at any point leaves the caller's range alone.
// *color is written only on success.
bool ConsumeRgbFunction(StyleTokenRange contents, uint32_t* color, bool has_alpha) {
  int32_t channels[3] = {0, 0, 0};
  bool percentages = false;
  StyleTokenType lead = contents.Peek().type();
  if (lead == kNumberToken || lead == kPercentageToken) {
    // A number is an integer channel or nothing; a percentage token is a percentage.
    percentages = lead == kPercentageToken;
    if (!ConsumeRgbChannel(contents, percentages, &channels[0])) return false;
  } else {
    // The first channel is not a plain token, so its kind is unknown. A refused ConsumeInteger
    // does not move the range, which lets the percentage be tried at the same place.
    const StyleValue* first = ConsumeInteger(contents, kChannelLowBound);
    if (first == nullptr) first = ConsumePercent(contents, kValueRangeAll);
    if (first == nullptr) return false;
    percentages = To<NumericStyleValue>(*first).UnitType() == kUnitPercentage;
    channels[0] = ColorComponentToByte(first);
  }
  for (int i = 1; i < 3; ++i) {
    if (!ConsumeComma(contents)) return false;
    if (!ConsumeRgbChannel(contents, percentages, &channels[i])) return false;
  }
  uint32_t alpha = 255;
  if (has_alpha) {
    double number;
    if (!ConsumeComma(contents) || !ConsumeNumberRaw(contents, &number)) return false;
    alpha = AlphaByte(number);
  }
  // Refuses leftovers, such as a fourth component in rgb(1, 2, 3, 0.5).
  if (!contents.AtEnd()) return false;
  *color = alpha << 24 | static_cast<uint32_t>(channels[0]) << 16 |
           static_cast<uint32_t>(channels[1]) << 8 | static_cast<uint32_t>(channels[2]);
  return true;
}

// Hue is measured in sixths of the circle. Callers pass a value in 0 to 6 shifted by at most 2, so
// a single wrap is enough. The result climbs from m1 to m2, holds, falls back and rests at m1.
double HueToRgb(double m1, double m2, double hue) {
  if (hue < 0) hue += 6;
  if (hue >= 6) hue -= 6;
  if (hue < 1) return m1 + (m2 - m1) * hue;
  if (hue < 3) return m2;
  if (hue < 4) return m1 + (m2 - m1) * (4 - hue);
  return m1;
}

// Saturation and lightness are fractions from 0 to 1. For hue 2, saturation 1 and lightness 0.5,
// m2 is 1 and m1 is 0; red is read at 4 and gives 0, green at 2 gives 1, blue at 0 gives 0, so the
// colour is pure green.
uint32_t MakeHslColor(double hue, double saturation, double lightness, double alpha) {
  double m2 = lightness <= 0.5 ? lightness * (saturation + 1)
                               : lightness + saturation - lightness * saturation;
  double m1 = lightness * 2 - m2;
  auto channel = [](double v) { return static_cast<uint32_t>(lround(v * 255)); };
  uint32_t r = channel(HueToRgb(m1, m2, hue + 2));
  uint32_t g = channel(HueToRgb(m1, m2, hue));
  uint32_t b = channel(HueToRgb(m1, m2, hue - 2));
  return AlphaByte(alpha) << 24 | r << 16 | g << 8 | b;
}

bool ConsumeHslFunction(StyleTokenRange contents, uint32_t* color, bool has_alpha) {
  const StyleValue* hue_value = ConsumeNumber(contents, kValueRangeAll);
  if (hue_value == nullptr) return false;
  double hue_number = To<NumericStyleValue>(*hue_value).DoubleValue();
  // Limits the hue before the cast, which is undefined for values the integer cannot hold. The
  // cast drops any fraction of a degree.
  int64_t hue = hue_number >= 2147483647.0    ? 2147483647
                : hue_number <= -2147483648.0 ? -2147483648LL
                                              : static_cast<int64_t>(hue_number);
  // The remainder of a negative number is negative in C++, so a turn is added and the remainder
  // taken again: -30 becomes 330.
  hue = ((hue % 360) + 360) % 360;
  double parts[2];
  for (double& part : parts) {
    if (!ConsumeComma(contents)) return false;
    const StyleValue* value = ConsumePercent(contents, kValueRangeAll);
    if (value == nullptr) return false;
    double percent = To<NumericStyleValue>(*value).DoubleValue();
    // Percentages outside 0 to 100 are clamped, not refused.
    part = (percent < 0 ? 0 : (percent > 100 ? 100 : percent)) / 100;
  }
  double alpha = 1;
  if (has_alpha) {
    if (!ConsumeComma(contents) || !ConsumeNumberRaw(contents, &alpha)) return false;
    alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
  }
  if (!contents.AtEnd()) return false;
  *color = MakeHslColor(static_cast<double>(hue) / 60.0, parts[0], parts[1], alpha);
  return true;
}

}  // namespace

// Tries keywords first, then hash and quirky forms, then functions. The order matters with quirky
// colours, where an identifier could otherwise be read as hex digits.
const StyleValue* ConsumeColor(StyleTokenRange& range, int32_t mode, bool accept_quirky_colors) {
  int32_t keyword = range.Peek().KeywordId();
  if (IsColorKeyword(keyword)) {
    // A colour keyword the mode forbids ends the attempt at once, without trying the hex forms.
    if (!IsKeywordAllowedInMode(keyword, mode)) return nullptr;
    return ConsumeIdent(range);
  }
  uint32_t color = 0;
  if (ConsumeHashColor(range, &color, accept_quirky_colors)) {
    return Pool().GetColorStyleValue(color);
  }
  const StyleToken& token = range.Peek();
  if (token.type() != kFunctionToken) return nullptr;
  bool rgb = TextIsIgnoringAsciiCase(token, "rgb");
  bool rgba = !rgb && TextIsIgnoringAsciiCase(token, "rgba");
  bool hsl = !rgb && !rgba && TextIsIgnoringAsciiCase(token, "hsl");
  bool hsla = !rgb && !rgba && !hsl && TextIsIgnoringAsciiCase(token, "hsla");
  if (!rgb && !rgba && !hsl && !hsla) return nullptr;
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  // The flag makes alpha mandatory for rgba and hsla and forbidden for rgb and hsl.
  bool ok = rgb || rgba ? ConsumeRgbFunction(contents, &color, rgba)
                        : ConsumeHslFunction(contents, &color, hsla);
  if (!ok) return nullptr;
  // The caller's range moves only now, once the whole function has been accepted.
  range = copy;
  return Pool().GetColorStyleValue(color);
}

}  // namespace engine
