/*
 * Parses CSS values built from lists of items or from small functions, among them animation and
 * transition lists, shadows, filters, font-variant keywords and offset paths. ConsumeListItem
 * holds the grammar of one item per property; ParseItemList repeats it for one longhand, while
 * ParseLayeredListShorthand tries it on one longhand after another. A null or false result means
 * no match or an invalid value. Several function readers work on a copy of the token range and
 * assign it back on success, so that a refused token can be offered to another grammar. Several
 * parsers stop at the first token they do not know and leave the check for the end to their
 * caller.
 */
#include "engine/css/parser/style_list_grammars.h"

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/layered_shorthand_longhands.h"
#include "engine/css/properties/style_function_names.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/byte_stream_style_value.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

const StyleValue* Identifier(int32_t keyword) { return Pool().GetIdentifierStyleValue(keyword); }

bool IsOneOf(int32_t keyword, std::initializer_list<int32_t> keywords) {
  if (keyword == 0) return false;
  for (int32_t k : keywords) {
    if (k == keyword) return true;
  }
  return false;
}

const StyleValue* ConsumeKeywordOf(StyleTokenRange& range, std::initializer_list<int32_t> set) {
  if (range.Peek().type() != kIdentToken || !IsOneOf(range.Peek().KeywordId(), set)) {
    return nullptr;
  }
  return ConsumeIdent(range);
}

// A math function at the current token whose category is `category`; committed on success.
const StyleValue* ConsumeMathOfCategory(StyleTokenRange& range, int32_t category,
                                        int32_t value_range) {
  int32_t function = range.Peek().FunctionKeywordId();
  if (function != kKeywordCalc && function != kKeywordWebkitCalc) return nullptr;
  // ConsumeBlock moves the copy past the whole function, so the outer range changes only once the
  // contents have parsed and have the wanted category. A calc() length offered as a time therefore
  // stays in the range for the next grammar.
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlock();
  copy.ConsumeWhitespace();
  const CalcValue* calc = ParseCalcValue(contents, value_range);
  if (calc == nullptr || calc->category() != category) return nullptr;
  range = copy;
  return NumericStyleValue::CreateCalculated(calc);
}

const StyleValue* ConsumeTime(StyleTokenRange& range, bool non_negative) {
  const StyleToken& token = range.Peek();
  // A plain time has to carry a unit. A bare 0 is a number token, so it reaches the math branch
  // and is refused there.
  if (token.type() == kDimensionToken) {
    int32_t unit = token.unit();
    if (unit != kUnitMilliseconds && unit != kUnitSeconds) return nullptr;
    // A refused negative time stays in the range, so "-1s" can still be offered to a delay after a
    // duration has turned it down.
    if (non_negative && token.number() < 0) return nullptr;
    double value = range.ConsumeIncludingWhitespace().number();
    return Pool().CreateNumeric(value, unit);
  }
  return ConsumeMathOfCategory(range, kCalcTime,
                               non_negative ? kValueRangeNonNegative : kValueRangeAll);
}

// Parses the block of the function at the current token with `body`, which must use the block
// up; the outer range then moves past the function and its whitespace.
template <typename Body>
const StyleValue* ConsumeFunctionBlock(StyleTokenRange& range, Body body) {
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlock();
  copy.ConsumeWhitespace();
  contents.ConsumeWhitespace();
  const StyleValue* value = body(contents);
  // Both tests come before the range is assigned, so a refusal leaves the outer range at the
  // function token. With "steps(2, end 3)" the body succeeds, but the 3 remains and the function
  // is refused.
  if (value == nullptr || !contents.AtEnd()) return nullptr;
  range = copy;
  return value;
}

const StyleValue* ConsumeStepsFunction(StyleTokenRange& range) {
  return ConsumeFunctionBlock(range, [](StyleTokenRange& contents) -> const StyleValue* {
    const StyleValue* count = ConsumeInteger(contents, 1);
    if (count == nullptr) return nullptr;
    // The position is 0 for start, 1 for middle and 2 for end. Without a second argument it stays
    // 2, so steps(4) equals steps(4, end).
    int32_t position = 2;
    if (ConsumeComma(contents)) {
      int32_t keyword = contents.Peek().type() == kIdentToken ? contents.Peek().KeywordId() : 0;
      if (keyword == kKeywordStart) {
        position = 0;
      } else if (keyword == kKeywordEnd) {
        position = 2;
      } else if (keyword == kKeywordMiddle && IsStyleSwitchOn(StyleSwitch::kStepsMiddlePosition)) {
        position = 1;
      } else {
        return nullptr;
      }
      contents.ConsumeIncludingWhitespace();
    }
    int32_t steps = To<NumericStyleValue>(*count).IntValueClamped();
    return MakeStyleValue<StepsTimingValue>(steps, position);
  });
}

const StyleValue* ConsumeCubicBezierFunction(StyleTokenRange& range) {
  return ConsumeFunctionBlock(range, [](StyleTokenRange& contents) -> const StyleValue* {
    double points[4];
    for (int i = 0; i < 4; ++i) {
      if (i != 0 && !ConsumeComma(contents)) return nullptr;
      if (!ConsumeNumberRaw(contents, &points[i])) return nullptr;
    }
    // Only the x coordinates, points 0 and 2, are held to 0..1, while y may overshoot:
    // cubic-bezier(0.5, -1, 0.5, 2) is accepted and cubic-bezier(1.2, 0, 1, 1) is not. Because the
    // range tests are negated as a whole, a NaN is refused as well.
    if (!(points[0] >= 0 && points[0] <= 1) || !(points[2] >= 0 && points[2] <= 1)) {
      return nullptr;
    }
    return MakeStyleValue<CubicBezierTimingValue>(points[0], points[1], points[2], points[3]);
  });
}

// A filter amount: a percentage, or else a number.
const StyleValue* ConsumeAmount(StyleTokenRange& range, int32_t value_range) {
  if (const StyleValue* percent = ConsumePercent(range, value_range)) return percent;
  return ConsumeNumber(range, value_range);
}

// The blur radius of a filter: a non-negative length.
const StyleValue* ConsumeBlurRadius(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken) {
    // The units from ems to user units are taken as one run of ids, so a new unit placed between
    // them would be accepted as a blur radius.
    if (token.unit() < kUnitEms || token.unit() > kUnitUserUnits || token.number() < 0) {
      return nullptr;
    }
    double value = range.ConsumeIncludingWhitespace().number();
    return Pool().CreateNumeric(value, token.unit());
  }
  if (token.type() == kNumberToken) {
    if (token.number() != 0) return nullptr;
    range.ConsumeIncludingWhitespace();
    return Pool().CreateNumeric(0, kUnitPixels);
  }
  return ConsumeMathOfCategory(range, kCalcLength, kValueRangeNonNegative);
}

// Clamps amounts of the filters whose effect is complete at 1 (or 100 %).
const StyleValue* ClampAmount(const StyleValue* amount) {
  // Caps the amount in the unit it was written in: 150% becomes 100%, 1.5 becomes 1, and 0.5 comes
  // back as the same object. A calculated amount is returned as it is.
  const auto& number = To<NumericStyleValue>(*amount);
  if (number.IsCalculated()) return amount;
  if (number.stored_unit() == kUnitPercentage) {
    return number.DoubleValue() > 100 ? Pool().CreateNumeric(100, kUnitPercentage) : amount;
  }
  return number.DoubleValue() > 1 ? Pool().CreateNumeric(1, kUnitNumber) : amount;
}

}  // namespace

// Token text is stored in 8-bit or 16-bit characters, and each needs its own overload of the name
// lookup. A token that is not a function gives 0.
int32_t FunctionIdOf(const StyleToken& token) {
  if (token.type() != kFunctionToken) return 0;
  if (token.Is8Bit()) {
    return StyleFunctionIdFromName(reinterpret_cast<const char*>(token.characters8()),
                                   token.length);
  }
  return StyleFunctionIdFromName(token.characters16(), token.length);
}

// --- Keyword groups ---

namespace {

// Returns 0 when a keyword was taken, 1 when its group already has one and 2 when the token is
// outside low..high. With 1 and 2 the token stays in the range and `groups` is unchanged. The
// caller starts `groups` at 0 and passes the same variable to each call for one value.
int32_t ConsumeGroupKeyword(StyleTokenRange& range, StyleValueList* list, uint32_t* groups,
                            int32_t low, int32_t high, int32_t pairs_end) {
  int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
  if (keyword < low || keyword > high) return 2;
  // Keywords below `pairs_end` come in exclusive pairs; the rest are groups of their own.
  int32_t group =
      keyword < pairs_end ? (keyword - low) / 2 : (pairs_end - low) / 2 + keyword - pairs_end;
  // With four paired ids from `low` on, the first two give group 0, the next two group 1, and the
  // keyword at `pairs_end` group 2. This needs an even number of ids below `pairs_end`, or the
  // last of them would share its group with the first single keyword. The groups also have to fit
  // into 32 bits.
  uint32_t bit = 1u << group;
  if ((*groups & bit) != 0) return 1;
  *groups |= bit;
  list->Append(ConsumeIdent(range));
  return 0;
}

}  // namespace

int32_t ConsumeLigatureKeyword(StyleTokenRange& range, StyleValueList* list, uint32_t* groups) {
  return ConsumeGroupKeyword(range, list, groups, kKeywordCommonLigatures, kKeywordNoContextual,
                             kKeywordNoContextual + 1);
}

// From kKeywordOrdinal on each keyword is a group of its own, so "ordinal" and "slashed-zero" can
// stand together.
int32_t ConsumeNumericKeyword(StyleTokenRange& range, StyleValueList* list, uint32_t* groups) {
  return ConsumeGroupKeyword(range, list, groups, kKeywordLiningNums, kKeywordSlashedZero,
                             kKeywordOrdinal);
}

const StyleValue* ParseFontVariantLonghand(int32_t property, StyleTokenRange& range) {
  int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
  if (property == kPropertyFontVariantCaps) {
    if (keyword == kKeywordNormal ||
        (keyword >= kKeywordSmallCaps && keyword <= kKeywordTitlingCaps)) {
      return ConsumeIdent(range);
    }
    return nullptr;
  }
  bool ligatures = property == kPropertyFontVariantLigatures;
  if (!ligatures && property != kPropertyFontVariantNumeric) return nullptr;
  if (keyword == kKeywordNormal || (ligatures && keyword == kKeywordNone))
    return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  uint32_t groups = 0;
  while (!range.AtEnd()) {
    int32_t result = ligatures ? ConsumeLigatureKeyword(range, list, &groups)
                               : ConsumeNumericKeyword(range, list, &groups);
    if (result == 1) return nullptr;  // a second keyword of one group
    if (result == 2) break;           // not a keyword of these groups: left for the caller
  }
  return list->size() != 0 ? list : nullptr;
}

const StyleValue* ParseTextEmphasisStyle(StyleTokenRange& range) {
  if (range.Peek().type() == kStringToken) return ConsumeString(range);
  int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
  if (keyword == kKeywordNone) return ConsumeIdent(range);
  // The two tests keep the fill word and the shape word apart. The shape test takes the ids from
  // double-circle to sesame as one run, so the order of the keyword table matters here.
  return ConsumeKeywordPairInAnyOrder(
      range, [](int32_t keyword) { return keyword == kKeywordFilled || keyword == kKeywordOpen; },
      [](int32_t keyword) {
        return keyword == kKeywordDot || keyword == kKeywordCircle ||
               (keyword >= kKeywordDoubleCircle && keyword <= kKeywordSesame);
      });
}

const StyleValue* ParseDescriptorKeywordList(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordAll) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  while (!range.AtEnd()) {
    const StyleValue* item = ConsumeKeywordOf(range, {kKeywordSmallCaps, kKeywordNormal});
    if (item == nullptr) return nullptr;
    list->Append(item);
    if (!ConsumeComma(range)) break;
  }
  return list->size() != 0 ? list : nullptr;
}

const StyleValue* ParseAutoOrString(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  return ConsumeString(range);
}

// --- List items ---

const StyleValue* ConsumeCountItem(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordInfinite) return ConsumeIdent(range);
  return ConsumeNumber(range, kValueRangeNonNegative);
}

// The keyword test comes first so that "none" is stored as a keyword and not as a name. Strings
// are turned into names only with `allow_strings`, and each one read that way is counted.
const StyleValue* ConsumeNameItem(StyleTokenRange& range, const StyleParserContext& context,
                                  bool allow_strings) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  if (allow_strings && range.Peek().type() == kStringToken) {
    const StyleToken& token = range.ConsumeIncludingWhitespace();
    context.CountFeatureUse(571);
    // A string "none" names no animation, as the keyword does.
    if (token.TextEqualsIgnoringCase("none")) return Identifier(kKeywordNone);
    return MakeStyleValue<CustomIdentStyleValue>(InternedString(token.TextString()));
  }
  return ConsumeCustomIdent(range);
}

const StyleValue* ConsumePropertyNameItem(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() != kIdentToken) return nullptr;
  // "none" has to stay an identifier value, because HasNoneAmongOthers looks for it by that class.
  if (token.KeywordId() == kKeywordNone) return ConsumeIdent(range);
  int32_t property = token.Is8Bit()
                         ? StylePropertyIdFromName(
                               reinterpret_cast<const char*>(token.characters8()), token.length)
                         : StylePropertyIdFromName(token.characters16(), token.length);
  if (property != 0 && property != kPropertyVariable) {
    range.ConsumeIncludingWhitespace();
    return MakeStyleValue<CustomIdentStyleValue>(property);
  }
  return ConsumeCustomIdent(range);
}

const StyleValue* ConsumeTimingFunction(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() == kIdentToken) {
    return ConsumeKeywordOf(
        range, {kKeywordEase, kKeywordLinear, kKeywordEaseIn, kKeywordEaseOut, kKeywordEaseInOut,
                kKeywordStepStart, kKeywordStepMiddle, kKeywordStepEnd});
  }
  int32_t function = token.FunctionKeywordId();
  if (function == kKeywordSteps) return ConsumeStepsFunction(range);
  if (function == kKeywordCubicBezier) return ConsumeCubicBezierFunction(range);
  return nullptr;
}

// ParseLayeredListShorthand takes null as "not for this longhand" and offers the same token to the
// next one, so a grammar added here must leave the range alone when it refuses. Delays accept
// negative times and durations do not.
const StyleValue* ConsumeListItem(int32_t property, StyleTokenRange& range,
                                  const StyleParserContext& context, bool allow_strings) {
  switch (property) {
    case kPropertyAnimationDelay:
    case kPropertyTransitionDelay:
      return ConsumeTime(range, false);
    case kPropertyAnimationDuration:
    case kPropertyTransitionDuration:
      return ConsumeTime(range, true);
    case kPropertyAnimationDirection:
      return ConsumeKeywordOf(
          range, {kKeywordNormal, kKeywordReverse, kKeywordAlternate, kKeywordAlternateReverse});
    case kPropertyAnimationFillMode:
      return ConsumeKeywordOf(range,
                              {kKeywordNone, kKeywordForwards, kKeywordBackwards, kKeywordBoth});
    case kPropertyAnimationIterationCount:
      return ConsumeCountItem(range);
    case kPropertyAnimationName:
      return ConsumeNameItem(range, context, allow_strings);
    case kPropertyAnimationPlayState:
      return ConsumeKeywordOf(range, {kKeywordRunning, kKeywordPaused});
    case kPropertyAnimationTimingFunction:
    case kPropertyTransitionTimingFunction:
      return ConsumeTimingFunction(range);
    case kPropertyTransitionProperty:
      return ConsumePropertyNameItem(range);
    default:
      return nullptr;
  }
}

namespace {

// "none" is a transition-property value only on its own.
bool HasNoneAmongOthers(const StyleValueList& list) {
  if (list.size() < 2) return false;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item->IsA(StyleValueClass::kIdentifier) &&
        To<IdentifierStyleValue>(*item).keyword() == kKeywordNone) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The result is a list even for a single item. An empty item, as in "1s,,2s" or after a trailing
// comma, fails the whole list. What follows the last item is left unread, so the caller has to
// check for the end.
const StyleValue* ParseItemList(int32_t property, StyleTokenRange& range,
                                const StyleParserContext& context, bool allow_strings) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  do {
    const StyleValue* item = ConsumeListItem(property, range, context, allow_strings);
    if (item == nullptr) return nullptr;
    list->Append(item);
  } while (ConsumeComma(range));
  if (property == kPropertyTransitionProperty && HasNoneAmongOthers(*list)) return nullptr;
  return list;
}

// Within a layer the first longhand that accepts an item keeps it; longhands left without one get
// the initial value, so the lists stay equally long and entry n of each belongs to layer n. For a
// transition, "opacity 1s, color" gives (opacity, color) for the property and (1s, initial) for
// the time longhand listed first.
bool ParseLayeredListShorthand(StylePropertyParser* parser, int32_t shorthand, bool allow_strings,
                               bool important) {
  // The parser's own lists set the order in which a layer's longhands are offered a value.
  LonghandList longhands = shorthand == kPropertyAnimation    ? AnimationParseLonghands()
                           : shorthand == kPropertyTransition ? TransitionParseLonghands()
                                                              : ShorthandLonghands(shorthand);
  constexpr uint32_t kMaxLonghands = 8;
  if (longhands.count == 0 || longhands.count > kMaxLonghands) return false;
  StyleTokenRange& range = parser->range();
  StyleValueList* lists[kMaxLonghands];
  for (uint32_t i = 0; i < longhands.count; ++i) lists[i] = StyleValueList::Create(kCommaSeparator);
  while (true) {
    bool set[kMaxLonghands] = {};
    // Note: a layer needs at least one item; an empty one (a trailing or doubled comma) is
    // invalid, as it is in the single longhands' lists.
    if (range.AtEnd() || range.Peek().type() == kCommaToken) return false;
    while (!range.AtEnd() && range.Peek().type() != kCommaToken) {
      bool found = false;
      // The scan stops at a match and the next item starts again at the top, so the list order
      // decides between grammars that overlap. Of two times, the first goes to the time longhand
      // listed first and the second to the other, because `set` has closed the first. If the
      // duration is listed first, "-1s" is refused by it and falls to the delay.
      for (uint32_t i = 0; i < longhands.count && !found; ++i) {
        if (set[i]) continue;
        const StyleValue* item =
            ConsumeListItem(longhands.longhands[i], range, parser->context(), allow_strings);
        if (item == nullptr) continue;
        set[i] = true;
        lists[i]->Append(item);
        found = true;
      }
      if (!found) return false;
    }
    for (uint32_t i = 0; i < longhands.count; ++i) {
      if (!set[i]) lists[i]->Append(Pool().initial_value());
    }
    if (!ConsumeComma(range)) break;
  }
  // This can be judged only once all layers are in, and it runs before the first AddProperty call,
  // so a misplaced "none" adds no property at all.
  for (uint32_t i = 0; i < longhands.count; ++i) {
    if (longhands.longhands[i] == kPropertyTransitionProperty && HasNoneAmongOthers(*lists[i])) {
      return false;
    }
  }
  for (uint32_t i = 0; i < longhands.count; ++i) {
    parser->AddProperty(longhands.longhands[i], static_cast<int32_t>(longhands.shorthand), lists[i],
                        important, false);
  }
  return range.AtEnd();
}

// --- Shadows ---

const StyleValue* ConsumeShadow(StyleTokenRange& range, int32_t mode, bool inset_and_spread) {
  if (range.AtEnd()) return nullptr;
  const StyleValue* style = nullptr;
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordInset) {
    if (!inset_and_spread) return nullptr;
    style = ConsumeIdent(range);
  }
  // The colour may stand before the lengths or after them. If none is found here, `color` stays
  // null and a second attempt is made below; once one is set, no other is looked for.
  const StyleValue* color = ConsumeColor(range, mode, false);
  const StyleValue* x = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (x == nullptr) return nullptr;
  const StyleValue* y = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (y == nullptr) return nullptr;
  const StyleValue* blur = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  const StyleValue* spread = nullptr;
  // The blur is optional and a spread is read only behind it: "1px 2px" leaves both null, while in
  // "1px 2px 3px 4px" the 3px is the blur and the 4px the spread. A negative blur fails the whole
  // shadow, but the offsets and the spread may be negative.
  if (blur != nullptr) {
    const auto& number = To<NumericStyleValue>(*blur);
    if (number.DoubleValue() < 0) return nullptr;
    if (inset_and_spread) {
      spread = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
    }
  }
  if (!range.AtEnd()) {
    if (color == nullptr) color = ConsumeColor(range, mode, false);
    if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordInset) {
      if (!inset_and_spread || style != nullptr) return nullptr;
      style = ConsumeIdent(range);
    }
  }
  return MakeStyleValue<ShadowStyleValue>(x, y, blur, spread, style, color);
}

const StyleValue* ParseShadowList(StyleTokenRange& range, int32_t mode, bool inset_and_spread) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  do {
    const StyleValue* shadow = ConsumeShadow(range, mode, inset_and_spread);
    if (shadow == nullptr) return nullptr;
    list->Append(shadow);
  } while (ConsumeComma(range));
  return list;
}

// --- Filters ---

const StyleValue* ConsumeFilterFunction(StyleTokenRange& range, const StyleParserContext& context) {
  int32_t function = FunctionIdOf(range.Peek());
  if (function < kFunctionGrayscale || function > kFunctionDropShadow) return nullptr;
  // Unlike ConsumeFunctionBlock, this moves the caller's range before the arguments are checked.
  // After a null result from here on the range is already behind the function, so the caller has
  // to give up, as ParseFilterList does.
  StyleTokenRange contents = range.ConsumeBlockContents();
  range.ConsumeWhitespace();
  contents.ConsumeWhitespace();
  FunctionStyleValue* value = FunctionStyleValue::Create(function);
  // drop-shadow comes before the test for an empty block because it has no default: ConsumeShadow
  // fails on an empty range. It is also read without inset or spread.
  if (function == kFunctionDropShadow) {
    const StyleValue* shadow = ConsumeShadow(contents, context.mode(), false);
    if (shadow == nullptr || !contents.AtEnd()) return nullptr;
    value->Append(shadow);
    return value;
  }
  // An empty block stands for the function's default amount.
  if (contents.AtEnd()) {
    context.CountFeatureUse(1403);
    return value;
  }
  const StyleValue* argument = nullptr;
  switch (function) {
    case kFunctionBrightness:
      argument = ConsumeAmount(contents, kValueRangeAll);
      break;
    case kFunctionHueRotate:
      argument = ConsumeAngle(contents);
      break;
    case kFunctionBlur:
      argument = ConsumeBlurRadius(contents);
      break;
    case kFunctionGrayscale:
    case kFunctionSepia:
    case kFunctionInvert:
    case kFunctionOpacity:
      argument = ConsumeAmount(contents, kValueRangeNonNegative);
      if (argument != nullptr) argument = ClampAmount(argument);
      break;
    default:  // saturate, contrast
      argument = ConsumeAmount(contents, kValueRangeNonNegative);
      break;
  }
  if (argument == nullptr || !contents.AtEnd()) return nullptr;
  value->Append(argument);
  return value;
}

const StyleValue* ParseFilterList(StyleTokenRange& range, const StyleParserContext& context) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The loop runs to the end of the range, so a token that is neither a url nor a filter function
  // fails the whole list instead of being left for the caller.
  do {
    const StyleValue* item = ConsumeUrlValue(range, context);
    if (item == nullptr) item = ConsumeFilterFunction(range, context);
    if (item == nullptr) return nullptr;
    list->Append(item);
  } while (!range.AtEnd());
  return list;
}

// --- Keyword lists ---

const StyleValue* ParseDistinctKeywordList(StyleTokenRange& range) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // Each word may appear once: "underline overline" passes, while a second "underline" fails the
  // value. The loop ends at the first other token, which stays in the range for the caller.
  while (const StyleValue* keyword = ConsumeKeywordOf(
             range, {kKeywordBlink, kKeywordLineThrough, kKeywordOverline, kKeywordUnderline})) {
    if (list->Contains(*keyword)) return nullptr;
    list->Append(keyword);
  }
  return list->size() != 0 ? list : nullptr;
}

// Takes an angle and a keyword in either order, one of each at most and at least one of them. The
// list is built afterwards with the keyword in front, so "45deg auto" and "auto 45deg" give equal
// lists. A second angle finds `angle` already set and remains in the range.
const StyleValue* ParseAngleAndKeyword(StyleTokenRange& range) {
  const StyleValue* angle = nullptr;
  const StyleValue* keyword = nullptr;
  for (int i = 0; i < 2; ++i) {
    if (angle == nullptr && (angle = ConsumeAngle(range)) != nullptr) continue;
    if (keyword == nullptr &&
        (keyword = ConsumeKeywordOf(range, {kKeywordAuto, kKeywordReverse})) != nullptr) {
      continue;
    }
    break;
  }
  if (angle == nullptr && keyword == nullptr) return nullptr;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (keyword != nullptr) list->Append(keyword);
  if (angle != nullptr) list->Append(angle);
  return list;
}

// --- Byte streams ---

const StyleValue* ParseNoneOrByteStreamFunction(StyleTokenRange& range) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  if (range.Peek().FunctionKeywordId() != kKeywordPath) return nullptr;
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  const StyleToken& text = contents.ConsumeIncludingWhitespace();
  if (text.type() != kStringToken || !contents.AtEnd()) return nullptr;
  std::u16string path;
  for (uint32_t i = 0; i < text.length; ++i) path.push_back(text.CharacterAt(i));
  runtime_base::PathData* stream = nullptr;
  if (!runtime_base::BuildPathDataFromString(path, &stream)) return nullptr;
  range = copy;
  // A path that comes out empty is turned into the keyword "none". No value is made to hold the
  // stream in that case, so it is released here; otherwise its pointer is handed to the new
  // ByteStreamStyleValue.
  if (stream->IsEmpty()) {
    runtime_base::PathData::Release(stream);
    return Identifier(kKeywordNone);
  }
  return MakeStyleValue<ByteStreamStyleValue>(stream);
}

// Path, distance and rotation are all required and are read in this fixed order. They are added
// only after the end check, so a failed shorthand sets none of the three.
bool ParseOffsetShorthand(StylePropertyParser* parser, bool important) {
  StyleTokenRange& range = parser->range();
  const StyleValue* path = ParseNoneOrByteStreamFunction(range);
  if (path == nullptr) return false;
  if (!path->IsA(StyleValueClass::kIdentifier)) parser->context().CountFeatureUse(1617);
  const StyleValue* distance =
      ConsumeLengthOrPercent(range, parser->mode(), kValueRangeAll, kUnitlessQuirkForbid);
  if (distance == nullptr) return false;
  const StyleValue* rotation = ParseAngleAndKeyword(range);
  if (rotation == nullptr || !range.AtEnd()) return false;
  parser->AddProperty(kPropertyOffsetPath, kPropertyOffset, path, important, false);
  parser->AddProperty(kPropertyOffsetDistance, kPropertyOffset, distance, important, false);
  parser->AddProperty(kPropertyOffsetRotation, kPropertyOffset, rotation, important, false);
  return true;
}

// --- Argument readers ---

bool ConsumeThreeLengthArguments(StyleTokenRange& range, int32_t mode, StyleValueList* list) {
  // The first two arguments may be percentages, the third must be a length: "10%, 5px, 2px" passes
  // and "10%, 5px, 2%" fails. After a failure `list` may already hold some of the values, so it
  // must not be used.
  for (int i = 0; i < 2; ++i) {
    const StyleValue* value =
        ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
    if (value == nullptr || !ConsumeComma(range)) return false;
    list->Append(value);
  }
  const StyleValue* last = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (last == nullptr) return false;
  list->Append(last);
  return true;
}

// Reads exactly `count` numbers with commas between them. For a count of 4, "1, 2, 3" appends
// three numbers and then fails, so the list is complete only after true. Anything beyond the last
// number stays in the range, and a count of 0 succeeds without reading.
bool ConsumeNumberList(StyleTokenRange& range, StyleValueList* list, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (i != 0 && !ConsumeComma(range)) return false;
    const StyleValue* number = ConsumeNumber(range, kValueRangeAll);
    if (number == nullptr) return false;
    list->Append(number);
  }
  return true;
}

}  // namespace engine
