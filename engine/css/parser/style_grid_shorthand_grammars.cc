/*
 * Splits the grid shorthands into their longhand values. Each shorthand parser collects its values
 * in locals and calls AddProperty after its last check, so a refused declaration adds nothing.
 * grid-template and grid share ConsumeGridTemplateValues, which tries two track lists first and
 * area strings second; grid then falls back to the auto-flow forms. A failed attempt may leave
 * both the range and the output values changed, so whoever tries another form has to restore them.
 * The line shorthands build on ConsumeGridLine and fill in omitted lines from the ones given.
 */
#include "engine/css/parser/style_grid_shorthand_grammars.h"

#include "engine/css/parser/style_grid_grammars.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/grid_template_areas_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

int32_t IdentifierKeyword(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
}

const StyleValue* Keyword(int32_t keyword) { return Pool().GetIdentifierStyleValue(keyword); }

// "auto-flow" is no value keyword of its own: it only selects the flow form of grid.
bool AtAutoFlow(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken && range.Peek().TextEqualsIgnoringCase("auto-flow");
}

// The template form of the areas: [names] "row" [size] [names] ... [/ columns].
bool ConsumeTemplateAreasForm(StyleTokenRange& range, int32_t mode, const StyleValue** rows,
                              const StyleValue** columns, const StyleValue** areas) {
  auto* template_areas = MakeStyleValue<GridTemplateAreasValue>();
  StyleValueList* row_list = StyleValueList::Create(kSpaceSeparator);
  StyleValueList* trailing_names = nullptr;
  while (!range.AtEnd() && !range.Peek().IsDelimiter('/')) {
    // Names before a row merge with the previous row's trailing names.
    if (range.Peek().type() == kLeftBracketToken) {
      // For [a] "x" 10px [b] [c] "y" the row list becomes [a], 10px, [b c], auto. The second
      // bracket is added to the value that already sits in the list, which is why it is not
      // appended again.
      const StyleValue* names = ConsumeGridLineNames(range, trailing_names);
      if (names == nullptr) return false;
      if (trailing_names == nullptr) row_list->Append(names);
    }
    // Names must lead to a row string unless they trail the last row, so two brackets before the
    // first string are refused.
    if (range.Peek().type() != kStringToken) return false;
    if (!template_areas->AddRow(range.ConsumeIncludingWhitespace().TextString())) return false;
    const StyleValue* size = nullptr;
    // The size is optional: another string, a bracket, the slash or the end all mean that the row
    // has none, and it then gets auto.
    if (range.Peek().type() != kStringToken && range.Peek().type() != kLeftBracketToken &&
        !range.AtEnd() && !range.Peek().IsDelimiter('/')) {
      size = ConsumeGridTrackSize(range, mode);
      if (size == nullptr) return false;
    }
    row_list->Append(size != nullptr ? size : Keyword(kKeywordAuto));
    // Cleared for each row, or names before a later row would be merged into a bracket further
    // back.
    trailing_names = nullptr;
    if (range.Peek().type() == kLeftBracketToken) {
      const StyleValue* names = ConsumeGridLineNames(range, nullptr);
      if (names == nullptr) return false;
      row_list->Append(names);
      // The cast is possible because ConsumeGridLineNames made this value just now for this list;
      // it stays open for the next row's leading names.
      trailing_names = const_cast<StyleValueList*>(&To<StyleValueList>(*names));
    }
  }
  // Reached with no rows when the range is empty or starts with the slash.
  if (template_areas->row_count() == 0) return false;
  *columns = Keyword(kKeywordNone);
  if (ConsumeSlash(range)) {
    *columns = ConsumeGridTrackList(range, mode, kGridTrackListAreaColumns);
    if (*columns == nullptr) return false;
  }
  *rows = row_list;
  *areas = template_areas;
  // The outputs are already set at this point, so callers must not use them when this returns
  // false.
  return range.AtEnd();
}

// grid-template's three values without adding them.
bool ConsumeGridTemplateValues(StyleTokenRange& range, int32_t mode, const StyleValue** rows,
                               const StyleValue** columns, const StyleValue** areas) {
  StyleTokenRange saved = range;
  if (IdentifierKeyword(range) == kKeywordNone) {
    StyleTokenRange copy = range;
    copy.ConsumeIncludingWhitespace();
    // "none" stands for all three values only when it is alone. In "none / 100px" it is just the
    // row list, and the code below reads it as such.
    if (copy.AtEnd()) {
      range = copy;
      *rows = *columns = *areas = Keyword(kKeywordNone);
      return true;
    }
  }
  *rows = ConsumeGridTemplate(range, mode);
  // A row list without a slash is not enough here: "100px" alone falls through to the areas form
  // and fails there for want of a string.
  if (*rows != nullptr && ConsumeSlash(range)) {
    *columns = ConsumeGridTemplate(range, mode);
    if (*columns != nullptr && range.AtEnd()) {
      *areas = Keyword(kKeywordNone);
      return true;
    }
  }
  // The first attempt may have read leading names, as in [a] "x", before it met the string, so the
  // areas form has to start over.
  range = saved;
  return ConsumeTemplateAreasForm(range, mode, rows, columns, areas);
}

// The auto-flow part of the grid shorthand: auto-flow [dense] or dense auto-flow.
const StyleValue* ConsumeAutoFlow(StyleTokenRange& range, int32_t axis) {
  bool dense = false;
  if (IdentifierKeyword(range) == kKeywordDense) {
    range.ConsumeIncludingWhitespace();
    dense = true;
    // "dense" first must be followed by auto-flow; alone it selects nothing.
    if (!AtAutoFlow(range)) return nullptr;
    range.ConsumeIncludingWhitespace();
  } else if (AtAutoFlow(range)) {
    range.ConsumeIncludingWhitespace();
    if (IdentifierKeyword(range) == kKeywordDense) {
      range.ConsumeIncludingWhitespace();
      dense = true;
    }
  } else {
    return nullptr;
  }
  StyleValueList* flow = StyleValueList::Create(kSpaceSeparator);
  // The keyword auto-flow is replaced by the axis it stands for: "auto-flow dense" with the row
  // axis gives the list row, dense.
  flow->Append(Keyword(axis));
  if (dense) flow->Append(Keyword(kKeywordDense));
  return flow;
}

bool IsCustomIdent(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kCustomIdent);
}

}  // namespace

const StyleValue* ConsumeGridTemplateAreas(StyleTokenRange& range) {
  if (IdentifierKeyword(range) == kKeywordNone) return ConsumeIdent(range);
  auto* areas = MakeStyleValue<GridTemplateAreasValue>();
  // Stops at the first token that is not a string and leaves it to the caller.
  while (range.Peek().type() == kStringToken) {
    if (!areas->AddRow(range.ConsumeIncludingWhitespace().TextString())) return nullptr;
  }
  return areas->row_count() != 0 ? areas : nullptr;
}

bool ParseGridTemplateShorthand(StylePropertyParser* parser, int32_t shorthand, bool important) {
  const StyleValue* rows = nullptr;
  const StyleValue* columns = nullptr;
  const StyleValue* areas = nullptr;
  if (!ConsumeGridTemplateValues(parser->range(), parser->mode(), &rows, &columns, &areas)) {
    return false;
  }
  parser->AddProperty(kPropertyGridTemplateRows, shorthand, rows, important, false);
  parser->AddProperty(kPropertyGridTemplateColumns, shorthand, columns, important, false);
  parser->AddProperty(kPropertyGridTemplateAreas, shorthand, areas, important, false);
  return true;
}

bool ParseGridShorthand(StylePropertyParser* parser, bool important) {
  StyleTokenRange& range = parser->range();
  int32_t mode = parser->mode();
  const StyleValue* initial = Pool().initial_value();
  // Everything starts as initial, so the longhands that the chosen form does not mention are reset
  // by the shorthand.
  const StyleValue* rows = initial;
  const StyleValue* columns = initial;
  const StyleValue* areas = initial;
  const StyleValue* flow = initial;
  const StyleValue* auto_columns = initial;
  const StyleValue* auto_rows = initial;
  StyleTokenRange saved = range;
  bool ok = ConsumeGridTemplateValues(range, mode, &rows, &columns, &areas);
  if (!ok) {
    range = saved;
    // The failed template attempt may have overwritten these, even with null.
    rows = columns = areas = initial;
    // The first token decides the form: auto-flow or dense on the left means flowing rows,
    // anything else must be a row template with the flow after the slash.
    if (!AtAutoFlow(range) && IdentifierKeyword(range) != kKeywordDense) {
      // <rows> / auto-flow [dense] [<auto columns>]
      rows = ConsumeGridTemplate(range, mode);
      if (rows == nullptr || !ConsumeSlash(range)) return false;
      flow = ConsumeAutoFlow(range, kKeywordColumn);
      if (flow == nullptr) return false;
      // The implicit track sizes are optional, so "100px / auto-flow" leaves auto_columns at
      // initial.
      if (!range.AtEnd()) {
        auto_columns = ConsumeGridTrackList(range, mode, kGridTrackListImplicit);
        if (auto_columns == nullptr) return false;
      }
    } else {
      // auto-flow [dense] [<auto rows>] / <columns>
      flow = ConsumeAutoFlow(range, kKeywordRow);
      if (flow == nullptr) return false;
      // With no slash at all, as in "auto-flow" alone, the track list finds no track and the
      // shorthand is refused.
      if (!range.Peek().IsDelimiter('/')) {
        auto_rows = ConsumeGridTrackList(range, mode, kGridTrackListImplicit);
        if (auto_rows == nullptr) return false;
      }
      if (!ConsumeSlash(range)) return false;
      columns = ConsumeGridTemplate(range, mode);
      if (columns == nullptr) return false;
    }
    if (!range.AtEnd()) return false;
  }
  parser->AddProperty(kPropertyGridTemplateRows, kPropertyGrid, rows, important, false);
  parser->AddProperty(kPropertyGridTemplateColumns, kPropertyGrid, columns, important, false);
  parser->AddProperty(kPropertyGridTemplateAreas, kPropertyGrid, areas, important, false);
  parser->AddProperty(kPropertyGridAutoRows, kPropertyGrid, auto_rows, important, false);
  parser->AddProperty(kPropertyGridAutoColumns, kPropertyGrid, auto_columns, important, false);
  parser->AddProperty(kPropertyGridAutoFlow, kPropertyGrid, flow, important, false);
  // The gaps cannot be given in grid, yet they are reset along with the rest.
  parser->AddProperty(kPropertyGridRowGap, kPropertyGrid, initial, important, false);
  parser->AddProperty(kPropertyGridColumnGap, kPropertyGrid, initial, important, false);
  return true;
}

bool ParseGridLineShorthand(StylePropertyParser* parser, int32_t shorthand, bool important) {
  StyleTokenRange& range = parser->range();
  const StyleValue* start = ConsumeGridLine(range);
  if (start == nullptr) return false;
  const StyleValue* end = nullptr;
  if (ConsumeSlash(range)) {
    end = ConsumeGridLine(range);
    if (end == nullptr) return false;
  } else {
    // "a" alone gives a for both lines, while "2" or "a 2" gives auto for the end, because
    // ConsumeGridLine wraps those in a list.
    end = IsCustomIdent(start) ? start : Keyword(kKeywordAuto);
  }
  if (!range.AtEnd()) return false;
  LonghandList list = ShorthandLonghands(shorthand);
  // Relies on the longhand table listing the start line before the end line.
  parser->AddProperty(list.longhands[0], shorthand, start, important, false);
  parser->AddProperty(list.longhands[1], shorthand, end, important, false);
  return true;
}

bool ParseGridAreaShorthand(StylePropertyParser* parser, bool important) {
  StyleTokenRange& range = parser->range();
  // row-start, column-start, row-end, column-end
  const StyleValue* lines[4] = {};
  lines[0] = ConsumeGridLine(range);
  if (lines[0] == nullptr) return false;
  // Takes at most three more lines; a fourth slash stays unread and fails the end check below.
  for (int i = 1; i < 4 && ConsumeSlash(range); ++i) {
    lines[i] = ConsumeGridLine(range);
    if (lines[i] == nullptr) return false;
  }
  if (!range.AtEnd()) return false;
  const StyleValue* automatic = Keyword(kKeywordAuto);
  // The column start has to be filled in before the column end, which copies from it. "a" gives a
  // four times; "a / 2" gives row end a and column end auto.
  if (lines[1] == nullptr) lines[1] = IsCustomIdent(lines[0]) ? lines[0] : automatic;
  if (lines[2] == nullptr) lines[2] = IsCustomIdent(lines[0]) ? lines[0] : automatic;
  if (lines[3] == nullptr) lines[3] = IsCustomIdent(lines[1]) ? lines[1] : automatic;
  const int32_t longhands[4] = {kPropertyGridRowStart, kPropertyGridColumnStart,
                                kPropertyGridRowEnd, kPropertyGridColumnEnd};
  for (int i = 0; i < 4; ++i) {
    parser->AddProperty(longhands[i], kPropertyGridArea, lines[i], important, false);
  }
  return true;
}

}  // namespace engine
