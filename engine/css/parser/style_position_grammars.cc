#include "engine/css/parser/style_position_grammars.h"

#include "engine/css/parser/style_list_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

int32_t KeywordOf(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

bool IsIdentifier(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier);
}

bool IsHorizontalEdge(int32_t keyword) {
  return keyword == kKeywordLeft || keyword == kKeywordRight;
}
bool IsVerticalEdge(int32_t keyword) { return keyword == kKeywordTop || keyword == kKeywordBottom; }

const StyleValue* Center() { return Pool().GetIdentifierStyleValue(kKeywordCenter); }

}  // namespace

const StyleValue* ConsumePositionComponent(StyleTokenRange& range, int32_t mode,
                                           int32_t unitless_quirk, bool* horizontal_seen,
                                           bool* vertical_seen) {
  if (range.Peek().type() != kIdentToken) {
    return ConsumeLengthOrPercent(range, mode, kValueRangeAll, unitless_quirk);
  }
  int32_t keyword = range.Peek().KeywordId();
  if (IsHorizontalEdge(keyword)) {
    if (*horizontal_seen) return nullptr;
    *horizontal_seen = true;
  } else if (IsVerticalEdge(keyword)) {
    if (*vertical_seen) return nullptr;
    *vertical_seen = true;
  } else if (keyword != kKeywordCenter) {
    return nullptr;
  }
  return ConsumeIdent(range);
}

void PositionFromOneValue(const StyleValue* value, const StyleValue** x, const StyleValue** y) {
  if (IsVerticalEdge(KeywordOf(value))) {
    *x = Center();
    *y = value;
  } else {
    *x = value;
    *y = Center();
  }
}

void PositionFromThreeOrFourValues(const StyleValue* const* values, int count, const StyleValue** x,
                                   const StyleValue** y) {
  const StyleValue* center = nullptr;
  *x = nullptr;
  *y = nullptr;
  for (int i = 0; i < count; ++i) {
    const StyleValue* value = values[i];
    int32_t keyword = KeywordOf(value);
    if (keyword == kKeywordCenter) {
      center = value;
      continue;
    }
    const StyleValue* result = value;
    if (i + 1 < count && !IsIdentifier(values[i + 1])) {
      result = StyleValuePair::Create(value, values[i + 1], 0);
      ++i;
    }
    if (IsHorizontalEdge(keyword)) {
      *x = result;
    } else {
      *y = result;
    }
  }
  if (center != nullptr) {
    if (*x == nullptr) {
      *x = center;
    } else {
      *y = center;
    }
  }
}

bool ConsumePosition(StyleTokenRange& range, int32_t mode, int32_t unitless_quirk,
                     const StyleValue** x, const StyleValue** y) {
  bool horizontal_seen = false;
  bool vertical_seen = false;
  const StyleValue* a =
      ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
  if (a == nullptr) return false;
  // A length first is horizontal.
  if (!IsIdentifier(a)) horizontal_seen = true;
  StyleTokenRange after_a = range;
  const StyleValue* b =
      ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
  if (b == nullptr) {
    PositionFromOneValue(a, x, y);
    return true;
  }
  // Three or four values: an offset stands after one of the first two keywords.
  bool next_is_identifier = range.Peek().type() == kIdentToken;
  int32_t deciding = IsIdentifier(b) ? KeywordOf(b) : KeywordOf(a);
  if (IsIdentifier(a) && IsIdentifier(b) != next_is_identifier && deciding != kKeywordCenter) {
    const StyleValue* c =
        ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
    if (c != nullptr) {
      const StyleValue* values[4] = {a, b, c, nullptr};
      int count = 3;
      if (IsIdentifier(c) && KeywordOf(c) != kKeywordCenter && range.Peek().type() != kIdentToken) {
        values[3] =
            ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
        if (values[3] != nullptr) count = 4;
      }
      PositionFromThreeOrFourValues(values, count, x, y);
      return true;
    }
  }
  // Two values; a vertical keyword followed by a lone offset is one value.
  if (vertical_seen && !IsIdentifier(b)) {
    range = after_a;
    PositionFromOneValue(a, x, y);
    return true;
  }
  if (IsVerticalEdge(KeywordOf(a)) || IsHorizontalEdge(KeywordOf(b))) {
    *x = b;
    *y = a;
  } else {
    *x = a;
    *y = b;
  }
  return true;
}

bool ConsumeTwoValuePosition(StyleTokenRange& range, int32_t mode, const StyleValue** x,
                             const StyleValue** y) {
  bool horizontal_seen = false;
  bool vertical_seen = false;
  const StyleValue* first =
      ConsumePositionComponent(range, mode, kUnitlessQuirkForbid, &horizontal_seen, &vertical_seen);
  if (first == nullptr) return false;
  const StyleToken& next = range.Peek();
  bool next_is_identifier = next.type() == kIdentToken;
  int32_t keyword = next_is_identifier ? next.KeywordId() : 0;
  bool stop =
      (vertical_seen && !next_is_identifier) ||
      (next_is_identifier &&
       ((IsHorizontalEdge(keyword) && (!IsIdentifier(first) || horizontal_seen)) ||
        (IsVerticalEdge(keyword) && vertical_seen) ||
        (!IsHorizontalEdge(keyword) && !IsVerticalEdge(keyword) && keyword != kKeywordCenter)));
  if (stop) {
    PositionFromOneValue(first, x, y);
    return true;
  }
  const StyleValue* second =
      next_is_identifier
          ? ConsumeIdent(range)
          : ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (second == nullptr) {
    PositionFromOneValue(first, x, y);
    return true;
  }
  if (IsVerticalEdge(KeywordOf(first)) || IsHorizontalEdge(KeywordOf(second))) {
    *x = second;
    *y = first;
  } else {
    *x = first;
    *y = second;
  }
  return true;
}

// --- Transforms ---

namespace {

// A length of any sign, or a non-negative one.
const StyleValue* ConsumeTransformLength(StyleTokenRange& range, int32_t mode, bool non_negative) {
  return ConsumeLength(range, mode, non_negative ? kValueRangeNonNegative : kValueRangeAll,
                       kUnitlessQuirkForbid);
}

const StyleValue* ConsumeLengthPercent(StyleTokenRange& range, int32_t mode) {
  return ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
}

// Appends one value from `consume`, then, after a comma, a second one; the comma commits.
template <typename Consume>
bool ConsumeOneOrTwo(StyleTokenRange& contents, FunctionStyleValue* function, Consume consume) {
  const StyleValue* first = consume(contents);
  if (first == nullptr) return false;
  function->Append(first);
  if (!ConsumeComma(contents)) return true;
  const StyleValue* second = consume(contents);
  if (second == nullptr) return false;
  function->Append(second);
  return true;
}

bool ConsumeTransformArguments(int32_t id, StyleTokenRange& contents,
                               const StyleParserContext& context, bool unitless_perspective,
                               FunctionStyleValue* function) {
  int32_t mode = context.mode();
  auto number = [](StyleTokenRange& r) { return ConsumeNumber(r, kValueRangeAll); };
  auto angle = [](StyleTokenRange& r) { return ConsumeAngle(r); };
  auto length_percent = [mode](StyleTokenRange& r) { return ConsumeLengthPercent(r, mode); };
  auto append = [function](const StyleValue* value) {
    if (value == nullptr) return false;
    function->Append(value);
    return true;
  };
  switch (id) {
    case kKeywordMatrix:
      return ConsumeNumberList(contents, function, 6);
    case kKeywordMatrix3d:
      return ConsumeNumberList(contents, function, 16);
    case kKeywordPerspective: {
      const StyleValue* length = ConsumeTransformLength(contents, mode, true);
      if (length == nullptr && unitless_perspective) {
        StyleTokenRange copy = contents;
        double value;
        if (ConsumeNumberRaw(copy, &value) && value >= 0) {
          contents = copy;
          length = StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
          context.CountFeatureUse(1672);
        }
      }
      return append(length);
    }
    case kKeywordRotate:
    case kKeywordRotatex:
    case kKeywordRotatey:
    case kKeywordRotatez:
    case kKeywordSkewx:
    case kKeywordSkewy:
      return append(ConsumeAngle(contents));
    case kKeywordRotate3d:
      return ConsumeNumberList(contents, function, 3) && ConsumeComma(contents) &&
             append(ConsumeAngle(contents));
    case kKeywordScale:
      return ConsumeOneOrTwo(contents, function, number);
    case kKeywordScalex:
    case kKeywordScaley:
    case kKeywordScalez:
      return append(ConsumeNumber(contents, kValueRangeAll));
    case kKeywordScale3d:
      return ConsumeNumberList(contents, function, 3);
    case kKeywordSkew:
      return ConsumeOneOrTwo(contents, function, angle);
    case kKeywordTranslate:
      return ConsumeOneOrTwo(contents, function, length_percent);
    case kKeywordTranslatex:
    case kKeywordTranslatey:
      return append(ConsumeLengthPercent(contents, mode));
    case kKeywordTranslatez:
      return append(ConsumeTransformLength(contents, mode, false));
    case kKeywordTranslate3d:
      return ConsumeThreeLengthArguments(contents, mode, function);
    default:
      return false;
  }
}

}  // namespace

const StyleValue* ConsumeTransformFunction(StyleTokenRange& range,
                                           const StyleParserContext& context,
                                           bool unitless_perspective) {
  int32_t id = range.Peek().FunctionKeywordId();
  if (id < kKeywordMatrix || id > kKeywordTranslate3d) return nullptr;
  StyleTokenRange contents = range.ConsumeBlockContents();
  range.ConsumeWhitespace();
  contents.ConsumeWhitespace();
  if (contents.AtEnd()) return nullptr;
  FunctionStyleValue* function = FunctionStyleValue::Create(id);
  if (!ConsumeTransformArguments(id, contents, context, unitless_perspective, function) ||
      !contents.AtEnd()) {
    return nullptr;
  }
  return function;
}

const StyleValue* ConsumeTransformList(StyleTokenRange& range, const StyleParserContext& context,
                                       bool unitless_perspective) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  do {
    const StyleValue* function = ConsumeTransformFunction(range, context, unitless_perspective);
    if (function == nullptr) return nullptr;
    list->Append(function);
  } while (!range.AtEnd());
  return list;
}

}  // namespace engine
