/*
 * Turns the tokens of a border image into style values, one part at a time or as a whole. The
 * consumers read from the front of a shared token range and return null when the text does not
 * fit. The components loop accepts source, repeat and slice in whatever order they are written,
 * while width and outset can only follow the slice after slashes. It fills one
 * BorderImageComponents, from which either a single list value or the separate longhands are
 * built. The reflection value reuses the list form for its mask.
 */
#include "engine/css/parser/style_border_image_grammars.h"

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

// Gives 0 for a token that is no identifier, so callers can compare the result with a keyword
// without checking the token type first.
int32_t IdentifierKeyword(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
}

bool IsRepeatKeyword(int32_t k) {
  return k == kKeywordRepeat || k == kKeywordStretch || k == kKeywordSpace || k == kKeywordRound;
}

// One to four sides from `consume`, as a quad of kind 1.
template <typename Consume>
const StyleValue* ConsumeQuad(StyleTokenRange& range, Consume consume) {
  // Starts as all nulls: the filling below tells a missing side from a parsed one by its null.
  const StyleValue* sides[4] = {};
  int count = 0;
  while (count < 4) {
    sides[count] = consume(range);
    // A side that does not parse ends the quad without failing it, so "10 20 stretch" gives two
    // sides and leaves "stretch" for the caller. This needs a `consume` that does not move the
    // range when it returns null.
    if (sides[count] == nullptr) break;
    ++count;
  }
  if (count == 0) return nullptr;
  // The order matters, because the fourth side copies the second, which must be filled by then.
  // "1" becomes 1 1 1 1, "1 2" becomes 1 2 1 2, and "1 2 3" becomes 1 2 3 2.
  if (sides[1] == nullptr) sides[1] = sides[0];
  if (sides[2] == nullptr) sides[2] = sides[0];
  if (sides[3] == nullptr) sides[3] = sides[1];
  return MakeStyleValue<QuadStyleValue>(1, sides[0], sides[1], sides[2], sides[3]);
}

// A non-negative length of units em..user units (never the quirky em), or a length calculation.
const StyleValue* ConsumeBorderImageLength(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken) {
    // Relies on the order of the unit ids: a unit placed between these two bounds is accepted
    // here. A negative length is refused, not clamped, and the range stays where it was.
    if (token.unit() < kUnitEms || token.unit() > kUnitUserUnits || token.number() < 0) {
      return nullptr;
    }
    double value = range.ConsumeIncludingWhitespace().number();
    return Pool().CreateNumeric(value, token.unit());
  }
  int32_t function = token.FunctionKeywordId();
  if (function != kKeywordCalc && function != kKeywordWebkitCalc) return nullptr;
  // The calculation is read through a copy, and `range` moves only once the category is accepted.
  // A refused calculation therefore stays unread.
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlock();
  copy.ConsumeWhitespace();
  const CalcValue* calc = ParseCalcValue(contents, kValueRangeNonNegative);
  if (calc == nullptr) return nullptr;
  int32_t category = calc->category();
  if (category != kCalcLength && category != kCalcPercent && category != kCalcPercentLength) {
    return nullptr;
  }
  range = copy;
  return NumericStyleValue::CreateCalculated(calc);
}

// A plain number is tried before a length. The length goes through a copy because the calculation
// category can only be checked after it has been consumed; refusing calc(10%) must not move the
// caller's range.
const StyleValue* ConsumeOutsetSide(StyleTokenRange& range) {
  if (const StyleValue* number = ConsumeNumber(range, kValueRangeNonNegative)) return number;
  StyleTokenRange copy = range;
  const StyleValue* length = ConsumeBorderImageLength(copy);
  // Outsets are lengths: a percentage calculation does not fit.
  if (length == nullptr || (To<NumericStyleValue>(*length).IsCalculated() &&
                            To<NumericStyleValue>(*length).calc()->category() != kCalcLength)) {
    return nullptr;
  }
  range = copy;
  return length;
}

// Percentages need their own step, since the length consumer takes only dimension tokens and
// calculations. Unlike an outset, a width keeps a percentage calculation.
const StyleValue* ConsumeWidthSide(StyleTokenRange& range) {
  if (IdentifierKeyword(range) == kKeywordAuto) return ConsumeIdent(range);
  if (const StyleValue* number = ConsumeNumber(range, kValueRangeNonNegative)) return number;
  if (const StyleValue* percent = ConsumePercent(range, kValueRangeNonNegative)) return percent;
  return ConsumeBorderImageLength(range);
}

// Lengths are not tried, so "10px" is no slice side.
const StyleValue* ConsumeSliceSide(StyleTokenRange& range) {
  if (const StyleValue* percent = ConsumePercent(range, kValueRangeNonNegative)) return percent;
  return ConsumeNumber(range, kValueRangeNonNegative);
}

const StyleValue* OrInitial(const StyleValue* value) {
  return value != nullptr ? value : Pool().initial_value();
}

}  // namespace

// One keyword serves both directions: "round" gives the pair (round, round). The first keyword is
// checked before anything is consumed, so on null the range is unmoved and the components loop can
// try the slice at the same place.
const StyleValue* ConsumeBorderImageRepeat(StyleTokenRange& range) {
  if (!IsRepeatKeyword(IdentifierKeyword(range))) return nullptr;
  const StyleValue* first = ConsumeIdent(range);
  const StyleValue* second = first;
  if (IsRepeatKeyword(IdentifierKeyword(range))) second = ConsumeIdent(range);
  return StyleValuePair::Create(first, second, 0);
}

// "fill" may stand before or after the numbers but not on both sides: "fill 10 fill" gives null.
// On null the range may already be past a leading "fill" or the numbers, so a caller has to give
// up instead of trying another grammar there.
const StyleValue* ConsumeBorderImageSlice(int32_t property, StyleTokenRange& range) {
  bool fill = false;
  if (IdentifierKeyword(range) == kKeywordFill) {
    range.ConsumeIncludingWhitespace();
    fill = true;
  }
  const StyleValue* quad = ConsumeQuad(range, ConsumeSliceSide);
  if (quad == nullptr) return nullptr;
  if (IdentifierKeyword(range) == kKeywordFill) {
    if (fill) return nullptr;
    range.ConsumeIncludingWhitespace();
    fill = true;
  }
  // The prefixed whole-value properties always fill the middle.
  if (property == kPropertyWebkitBorderImage || property == kPropertyWebkitBoxReflect ||
      property == kPropertyWebkitMaskBoxImage) {
    fill = true;
  }
  return MakeStyleValue<ImageSliceValue>(quad, fill);
}

const StyleValue* ConsumeBorderImageOutset(StyleTokenRange& range) {
  return ConsumeQuad(range, ConsumeOutsetSide);
}

const StyleValue* ConsumeBorderImageWidth(StyleTokenRange& range) {
  return ConsumeQuad(range, ConsumeWidthSide);
}

// Consumes up to the end of the range or returns false. After false, `parts` may hold what was
// found so far and must not be used. An empty range returns true with all parts null.
bool ConsumeBorderImageComponents(int32_t property, StyleTokenRange& range,
                                  const StyleParserContext& context, BorderImageComponents* parts) {
  while (!range.AtEnd()) {
    // A part already found is not tried again, so a second image or a third repeat keyword falls
    // through to the slice step and fails there.
    if (parts->source == nullptr && (parts->source = ConsumeImage(range, context)) != nullptr) {
      continue;
    }
    if (parts->repeat == nullptr && (parts->repeat = ConsumeBorderImageRepeat(range)) != nullptr) {
      continue;
    }
    // The slice comes last because its failure ends the parse, while a null source or repeat only
    // means that the next part is tried.
    if (parts->slice != nullptr) return false;
    parts->slice = ConsumeBorderImageSlice(property, range);
    if (parts->slice == nullptr) return false;
    if (!ConsumeSlash(range)) continue;
    // The width may be left out when an outset follows: "30 / / 5" gives slice 30, null width and
    // outset 5. "30 /" has neither and is refused.
    parts->width = ConsumeBorderImageWidth(range);
    if (ConsumeSlash(range)) {
      parts->outset = ConsumeBorderImageOutset(range);
      if (parts->outset == nullptr) return false;
    } else if (parts->width == nullptr) {
      return false;
    }
  }
  return true;
}

const StyleValue* ConsumeBorderImage(int32_t property, StyleTokenRange& range,
                                     const StyleParserContext& context) {
  BorderImageComponents parts;
  if (!ConsumeBorderImageComponents(property, range, context, &parts)) return nullptr;
  // The list has a fixed order, whatever the order in the text: "stretch 30" is stored as slice,
  // then repeat.
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (parts.source != nullptr) list->Append(parts.source);
  if (parts.width != nullptr || parts.outset != nullptr) {
    StyleValueList* sizes = StyleValueList::Create(kSlashSeparator);
    if (parts.slice != nullptr) sizes->Append(parts.slice);
    // The initial value holds the place of a missing width, so that an outset stays third in the
    // slash list: "30 / / 5" becomes 30 / initial / 5.
    sizes->Append(OrInitial(parts.width));
    if (parts.outset != nullptr) sizes->Append(parts.outset);
    list->Append(sizes);
  } else if (parts.slice != nullptr) {
    list->Append(parts.slice);
  }
  if (parts.repeat != nullptr) list->Append(parts.repeat);
  return list;
}

// On success the range is at its end, since the mask grammar reads everything that remains after
// the offset.
const StyleValue* ConsumeKeywordOffsetMask(StyleTokenRange& range,
                                           const StyleParserContext& context) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword != kKeywordLeft && keyword != kKeywordRight && keyword != kKeywordAbove &&
      keyword != kKeywordBelow) {
    return nullptr;
  }
  const StyleValue* direction = ConsumeIdent(range);
  const StyleValue* offset = nullptr;
  // The offset may be omitted only when nothing follows the direction: "below" gets 0 pixels, but
  // a mask needs a written offset before it. Negative offsets are allowed.
  if (range.AtEnd()) {
    offset = Pool().CreateNumeric(0, kUnitPixels);
  } else {
    offset = ConsumeLengthOrPercent(range, context.mode(), kValueRangeAll, kUnitlessQuirkForbid);
    if (offset == nullptr) return nullptr;
  }
  const StyleValue* mask = nullptr;
  if (!range.AtEnd()) {
    // Passing the reflection property makes the slice of the mask fill the middle even without the
    // "fill" keyword.
    mask = ConsumeBorderImage(kPropertyWebkitBoxReflect, range, context);
    if (mask == nullptr) return nullptr;
  }
  return MakeStyleValue<KeywordOffsetValue>(direction, offset, mask);
}

// Longhands are added only after the whole text has parsed, so a failure sets none of them. Parts
// not written are set to the initial value, which lets the shorthand reset them.
bool ParseBorderImageShorthand(StylePropertyParser* parser, int32_t shorthand, bool important) {
  BorderImageComponents parts;
  if (!ConsumeBorderImageComponents(shorthand, parser->range(), parser->context(), &parts)) {
    return false;
  }
  LonghandList longhands = ShorthandLonghands(shorthand);
  // Source, slice, width, outset, repeat: the fixed order of both shorthands' lists.
  const StyleValue* values[5] = {parts.source, parts.slice, parts.width, parts.outset,
                                 parts.repeat};
  // Values are matched to longhands by position alone, so a change in the order of either list
  // would assign parts to the wrong properties. The second bound keeps the index inside `values`.
  for (uint32_t i = 0; i < longhands.count && i < 5; ++i) {
    parser->AddProperty(longhands.longhands[i], shorthand, OrInitial(values[i]), important, false);
  }
  return parser->range().AtEnd();
}

}  // namespace engine
