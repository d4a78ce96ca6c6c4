/*
 * Turns tokens into grid track and line values. ConsumeGridTrackList drives the track side: it
 * takes line names, repeat() and single tracks in turn, and passes tracks down through
 * ConsumeGridTrackSize to ConsumeGridBreadth. Bracketed names, minmax() and fit-content() are read
 * from a copy of the range that is written back only on success, while a track list that fails can
 * leave the range part way through. A caller that wants to try another grammar must therefore save
 * the range first. ConsumeGridLine stands apart and reads placement references.
 */
#include "engine/css/parser/style_grid_grammars.h"

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

int32_t IdentifierKeyword(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
}

// Gives 0 for null and for values that are not identifiers, so callers can compare the result with
// a keyword without testing the value first.
int32_t KeywordOf(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

bool IsFlexible(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kNumeric) &&
         To<NumericStyleValue>(*value).stored_unit() == kUnitFraction;
}

// Works by exclusion: with auto, min-content, max-content and fr ruled out, what
// ConsumeGridBreadth can have produced is a length or a percentage.
bool IsFixedBreadth(const StyleValue* value) {
  int32_t keyword = KeywordOf(value);
  if (keyword == kKeywordAuto || keyword == kKeywordMinContent || keyword == kKeywordMaxContent) {
    return false;
  }
  return !IsFlexible(value);
}

// auto and span have their own meaning in a grid line, so accepting them as names would make "span
// 2" ambiguous.
bool IsLineNameIdentifier(const StyleToken& token) {
  if (token.type() != kIdentToken || IsReservedIdentifier(token)) return false;
  int32_t keyword = token.KeywordId();
  return keyword != kKeywordAuto && keyword != kKeywordSpan;
}

// Appends the items of a counted repeat `count` times, bounded by the repeat limit.
void AppendRepeated(const StyleValueList& items, uint32_t tracks, int32_t count,
                    StyleValueList* list) {
  int32_t times = count;
  // The division needs at least one track, which the do-while loop in ConsumeGridRepeat ensures.
  // repeat(500, 1px 2px 3px) gives a bound of 1000 / 3 = 333, so 333 whole rounds, or 999 tracks,
  // are added. Line names among the items do not count as tracks.
  int32_t bound = kGridRepeatLimit / static_cast<int32_t>(tracks);
  if (times > bound) times = bound;
  for (int32_t t = 0; t < times; ++t) {
    for (uint32_t i = 0; i < items.size(); ++i) list->Append(items.item(i));
  }
}

// repeat(): appends its value (automatic) or its expanded items (counted) to `list`.
bool ConsumeGridRepeat(StyleTokenRange& contents, int32_t mode, StyleValueList* list, bool* is_auto,
                       bool* all_fixed) {
  int32_t keyword = IdentifierKeyword(contents);
  StyleValueList* items = nullptr;
  int32_t count = 0;
  // The number of rounds of auto-fill and auto-fit depends on layout, so the keyword is kept in
  // the value instead of a count.
  if (keyword == kKeywordAutoFill || keyword == kKeywordAutoFit) {
    contents.ConsumeIncludingWhitespace();
    *is_auto = true;
    items = MakeStyleValue<GridAutoRepeatValue>(keyword);
  } else {
    const StyleValue* number = ConsumeInteger(contents, 1);
    if (number == nullptr) return false;
    count = To<NumericStyleValue>(*number).IntValueClamped();
    if (count > kGridRepeatLimit) count = kGridRepeatLimit;
    items = StyleValueList::Create(kSpaceSeparator);
  }
  if (!ConsumeComma(contents)) return false;
  uint32_t tracks = 0;
  if (contents.Peek().type() == kLeftBracketToken) {
    const StyleValue* names = ConsumeGridLineNames(contents, nullptr);
    if (names == nullptr) return false;
    items->Append(names);
  }
  // At least one track is required, so repeat(2, [a]) fails here: nothing is left to read as a
  // track after the names.
  do {
    const StyleValue* track = ConsumeGridTrackSize(contents, mode);
    if (track == nullptr) return false;
    // The flag goes from true to false and never back. The caller passes one flag for the whole
    // list, so it covers tracks before this repeat() as well as those inside it.
    if (*all_fixed) *all_fixed = IsFixedTrackSize(*track);
    items->Append(track);
    ++tracks;
    if (contents.Peek().type() == kLeftBracketToken) {
      const StyleValue* names = ConsumeGridLineNames(contents, nullptr);
      if (names == nullptr) return false;
      items->Append(names);
    }
  } while (!contents.AtEnd());
  // An automatic repeat becomes one nested item, a counted one flat items. repeat(2, [a] 1fr) adds
  // four: [a], 1fr, [a], 1fr, where both rounds share the same value objects.
  if (*is_auto) {
    list->Append(items);
  } else {
    AppendRepeated(*items, tracks, count, list);
  }
  return true;
}

}  // namespace

const StyleValue* ConsumeGridBreadth(StyleTokenRange& range, int32_t mode) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordAuto || keyword == kKeywordMinContent || keyword == kKeywordMaxContent) {
    return ConsumeIdent(range);
  }
  const StyleToken& token = range.Peek();
  if (token.type() == kDimensionToken && token.unit() == kUnitFraction) {
    if (token.number() < 0) return nullptr;
    double value = range.ConsumeIncludingWhitespace().number();
    return Pool().CreateNumeric(value, kUnitFraction);
  }
  return ConsumeLengthOrPercent(range, mode, kValueRangeNonNegative, kUnitlessQuirkAllow);
}

const StyleValue* ConsumeFitContent(StyleTokenRange& range, int32_t mode) {
  // Parsing runs on a copy so that the caller's range still stands at the function when the
  // argument does not fit.
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  const StyleValue* argument =
      ConsumeLengthOrPercent(contents, mode, kValueRangeNonNegative, kUnitlessQuirkAllow);
  if (argument == nullptr || !contents.AtEnd()) return nullptr;
  range = copy;
  FunctionStyleValue* function = FunctionStyleValue::Create(kKeywordFitContent);
  function->Append(argument);
  return function;
}

const StyleValue* ConsumeGridTrackSize(StyleTokenRange& range, int32_t mode) {
  if (IdentifierKeyword(range) == kKeywordAuto) return ConsumeIdent(range);
  int32_t function = range.Peek().FunctionKeywordId();
  if (function == kKeywordMinmax) {
    StyleTokenRange copy = range;
    StyleTokenRange contents = copy.ConsumeBlockContents();
    const StyleValue* minimum = ConsumeGridBreadth(contents, mode);
    // A flexible minimum is refused but a flexible maximum is not: minmax(100px, 1fr) passes,
    // minmax(1fr, 100px) gives null.
    if (minimum == nullptr || IsFlexible(minimum) || !ConsumeComma(contents)) return nullptr;
    const StyleValue* maximum = ConsumeGridBreadth(contents, mode);
    if (maximum == nullptr || !contents.AtEnd()) return nullptr;
    range = copy;
    FunctionStyleValue* value = FunctionStyleValue::Create(kKeywordMinmax);
    value->Append(minimum);
    value->Append(maximum);
    return value;
  }
  if (function == kKeywordFitContent) return ConsumeFitContent(range, mode);
  return ConsumeGridBreadth(range, mode);
}

const StyleValue* ConsumeGridLineNames(StyleTokenRange& range, StyleValueList* names) {
  if (range.Peek().type() != kLeftBracketToken) return nullptr;
  StyleTokenRange copy = range;
  StyleTokenRange contents = copy.ConsumeBlockContents();
  // Names given by the caller are extended in place, so those read before a bad one stay in that
  // list and the caller must give up the whole value on null. Empty brackets are accepted and add
  // nothing.
  StyleValueList* result = names != nullptr ? names : MakeStyleValue<GridLineNamesValue>();
  while (!contents.AtEnd()) {
    if (!IsLineNameIdentifier(contents.Peek())) return nullptr;
    const StyleValue* name = ConsumeCustomIdent(contents);
    if (name == nullptr) return nullptr;
    result->Append(name);
  }
  range = copy;
  return result;
}

bool IsFixedTrackSize(const StyleValue& value) {
  if (value.IsA(StyleValueClass::kFunction)) {
    const auto& function = To<FunctionStyleValue>(value);
    if (function.function() != kKeywordMinmax) return false;  // fit-content() is not fixed
    // One fixed end is enough: minmax(auto, 100px) and minmax(100px, 1fr) count as fixed,
    // minmax(auto, 1fr) does not.
    return IsFixedBreadth(function.item(0)) || IsFixedBreadth(function.item(1));
  }
  return IsFixedBreadth(&value);
}

const StyleValue* ConsumeGridTrackList(StyleTokenRange& range, int32_t mode, int32_t kind) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  bool names_allowed = kind != kGridTrackListImplicit;
  auto consume_names = [&]() -> bool {
    // No bracket counts as success, since names are optional at each place they may stand.
    if (range.Peek().type() != kLeftBracketToken) return true;
    if (!names_allowed) return false;
    const StyleValue* names = ConsumeGridLineNames(range, nullptr);
    if (names == nullptr) return false;
    list->Append(names);
    return true;
  };
  if (!consume_names()) return nullptr;
  bool all_fixed = true;
  bool seen_auto = false;
  bool any_track = false;
  // A delimiter ends the list unread, which lets a shorthand go on at its slash.
  while (!range.AtEnd() && range.Peek().type() != kDelimiterToken) {
    if (range.Peek().FunctionKeywordId() == kKeywordRepeat) {
      if (kind != kGridTrackListExplicit) return nullptr;
      StyleTokenRange contents = range.ConsumeBlockContents();
      bool is_auto = false;
      if (!ConsumeGridRepeat(contents, mode, list, &is_auto, &all_fixed)) return nullptr;
      if (is_auto) {
        if (seen_auto) return nullptr;
        seen_auto = true;
      }
    } else {
      const StyleValue* track = ConsumeGridTrackSize(range, mode);
      if (track == nullptr) return nullptr;
      // Tracked from the first track on, because the automatic repeat may come later: "1fr
      // repeat(auto-fill, 100px)" is refused just like the reverse order.
      if (all_fixed) all_fixed = IsFixedTrackSize(*track);
      list->Append(track);
    }
    any_track = true;
    // An automatic repetition needs every track of the list to be fixed.
    if (seen_auto && !all_fixed) return nullptr;
    if (!consume_names()) return nullptr;
  }
  // Names alone, such as "[a]", do not make a track list.
  if (!any_track) return nullptr;
  return list;
}

const StyleValue* ConsumeGridTemplate(StyleTokenRange& range, int32_t mode) {
  if (IdentifierKeyword(range) == kKeywordNone) return ConsumeIdent(range);
  return ConsumeGridTrackList(range, mode, kGridTrackListExplicit);
}

const StyleValue* ConsumeGridLine(StyleTokenRange& range) {
  if (IdentifierKeyword(range) == kKeywordAuto) return ConsumeIdent(range);
  const StyleValue* number = nullptr;
  const StyleValue* span = nullptr;
  const StyleValue* name = nullptr;
  auto consume_number = [&]() {
    // The lowest int32_t is passed as the bound because negative line numbers are valid; zero is
    // sorted out further down.
    if (number == nullptr) number = ConsumeInteger(range, -2147483648.0);
    return number != nullptr;
  };
  auto consume_span = [&]() {
    if (span == nullptr && IdentifierKeyword(range) == kKeywordSpan) span = ConsumeIdent(range);
    return span != nullptr;
  };
  auto consume_name = [&]() {
    if (name == nullptr && IsLineNameIdentifier(range.Peek())) name = ConsumeCustomIdent(range);
    return name != nullptr;
  };
  // Number and name may come in either order, but span must stand at one end. "2 a span" and "span
  // a 2" are read whole, while "2 span a" stops before the name and leaves it for the caller's end
  // check.
  if (consume_number()) {
    consume_name();
    consume_span();
  } else if (consume_span()) {
    if (consume_number()) {
      consume_name();
    } else if (consume_name()) {
      consume_number();
    }
  } else if (consume_name()) {
    consume_number();
    consume_span();
  } else {
    return nullptr;
  }
  if (span != nullptr && number == nullptr && name == nullptr) return nullptr;
  if (number != nullptr) {
    double value = To<NumericStyleValue>(*number).DoubleValue();
    // There is no line zero, and a span has to count forward, so "0", "span 0" and "span -1" are
    // refused while "-1" passes.
    if (value == 0 || (span != nullptr && value < 0)) return nullptr;
    int32_t line = To<NumericStyleValue>(*number).IntValueClamped();
    if (line > kGridLineLimit) line = kGridLineLimit;
    if (line < -kGridLineLimit) line = -kGridLineLimit;
    number = Pool().CreateNumeric(line, kUnitInteger);
  }
  // A lone name is returned bare, not as a list of one. The shorthands test for that type to
  // decide whether an omitted end line copies the start.
  if (span == nullptr && number == nullptr) return name;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The stored order is fixed whatever the source order: "a 2 span" becomes span, 2, a.
  if (span != nullptr) list->Append(span);
  if (number != nullptr) list->Append(number);
  if (name != nullptr) list->Append(name);
  return list;
}

}  // namespace engine
