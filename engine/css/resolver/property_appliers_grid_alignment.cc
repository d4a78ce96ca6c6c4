// Grid templates, tracks and placements; content, item and self alignment; tab sizes.

#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

// --- Grid ---

runtime_base::GridData* MutableGrid(ComputedStyle& style) {
  // Makes the extra data and then the grid record nested in it writable. Callers compare first and
  // come here only on a difference, because asking for write access is what ends the sharing of a
  // record.
  return runtime_base::GridData::MutableAccess(&style.MutableExtra()->grid);
}

// Turns names by line into lines by name: {0: [a, b], 2: [a]} becomes a: [0, 2] and b: [0]. A name
// given twice on one line is recorded twice.
void ConvertOrderedToNamedLines(const runtime_base::OrderedNamedLinesMap& ordered,
                                runtime_base::NamedLinesMap* named) {
  for (const auto& [line, names] : ordered) {
    for (const std::string& name : names) (*named)[name].push_back(line);
  }
  // Sorted lists are what the binary search in AddImplicitLinesFromAreas and the comparison in
  // NamedLinesMapsEqual depend on.
  for (auto& [name, lines] : *named) std::sort(lines.begin(), lines.end());
}

// Adds the lines an area implies in one direction. An area "main" spanning columns 1 to 3 puts 1
// under "main-start" and 3 under "main-end", next to lines the author named the same way. The
// lists already in the map must be sorted.
void AddImplicitLinesFromAreas(const runtime_base::NamedAreaMap& areas,
                               runtime_base::NamedLinesMap* named, int direction) {
  auto add = [named](const std::string& name, int64_t line) {
    std::vector<int64_t>& lines = (*named)[name];
    // Inserting at the upper bound keeps the list sorted without another sort; a line that is
    // already there is kept as a duplicate.
    lines.insert(std::upper_bound(lines.begin(), lines.end(), line), line);
  };
  for (const runtime_base::GridArea& area : areas) {
    const bool columns = direction == kGridColumns;
    add(area.name + "-start", columns ? area.column_start : area.row_start);
    add(area.name + "-end", columns ? area.column_end : area.row_end);
  }
}

// With equal sizes and unique names, finding every entry of a in b is enough; no second pass is
// needed. Line lists are compared element by element, so both maps must hold them in sorted order.
bool NamedLinesMapsEqual(const runtime_base::NamedLinesMap& a,
                         const runtime_base::NamedLinesMap& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, lines] : a) {
    auto found = b.find(name);
    if (found == b.end() || found->second != lines) return false;
  }
  return true;
}

// Rebuilds the lines by name of both directions from the track lists' names and the areas,
// storing a map only when it changed, so a shared record stays shared when nothing did.
void UpdateNamedLines(ComputedStyle& style) {
  const runtime_base::GridData& current = *style.extra().grid;
  runtime_base::NamedLinesMap columns;
  ConvertOrderedToNamedLines(current.columns.line_names, &columns);
  AddImplicitLinesFromAreas(current.areas, &columns, kGridColumns);
  runtime_base::NamedLinesMap rows;
  ConvertOrderedToNamedLines(current.rows.line_names, &rows);
  AddImplicitLinesFromAreas(current.areas, &rows, kGridRows);
  // Both maps are complete before the first store, so nothing is read through `current` once the
  // record may have changed.
  if (!NamedLinesMapsEqual(current.column_named_lines, columns)) {
    MutableGrid(style)->column_named_lines = std::move(columns);
  }
  // Reads the grid through style again, since the store above may have replaced the record that
  // `current` refers to.
  if (!NamedLinesMapsEqual(style.extra().grid->row_named_lines, rows)) {
    MutableGrid(style)->row_named_lines = std::move(rows);
  }
}

// Returns a reference to one process-wide value, so assigning through it changes the limit for
// every later conversion. The track list, the automatic repetition and the implicit track sizes
// all read it.
size_t& GridTrackSizeLimit() {
  static size_t limit = runtime_base::kMaxGridTrackSizes;
  return limit;
}

// Copies the one grid value `id` names from `from` (the initial record when null).
void CopyGridValue(ComputedStyle& style, int32_t id, const runtime_base::GridData& from) {
  const runtime_base::GridData& current = *style.extra().grid;
  switch (id) {
    case kPropertyGridTemplateRows:
      if (!(current.rows == from.rows)) MutableGrid(style)->rows = from.rows;
      // Runs even when the tracks were equal. The lines by name are derived from the track names
      // and the areas, so each case that can change either of them ends here; UpdateNamedLines
      // itself stores nothing if the result is the same.
      return UpdateNamedLines(style);
    case kPropertyGridTemplateColumns:
      if (!(current.columns == from.columns)) MutableGrid(style)->columns = from.columns;
      return UpdateNamedLines(style);
    case kPropertyGridAutoRows:
      if (current.auto_rows != from.auto_rows) MutableGrid(style)->auto_rows = from.auto_rows;
      return;
    case kPropertyGridAutoColumns:
      if (current.auto_columns != from.auto_columns) {
        MutableGrid(style)->auto_columns = from.auto_columns;
      }
      return;
    case kPropertyGridAutoFlow:
      if (current.flow != from.flow) MutableGrid(style)->flow = from.flow;
      return;
    case kPropertyGridTemplateAreas:
      // The areas and their row and column counts describe one template, so a difference in one of
      // them stores all three together.
      if (current.areas != from.areas || current.area_rows != from.area_rows ||
          current.area_columns != from.area_columns) {
        runtime_base::GridData* grid = MutableGrid(style);
        grid->areas = from.areas;
        grid->area_rows = from.area_rows;
        grid->area_columns = from.area_columns;
      }
      return UpdateNamedLines(style);
    case kPropertyGridRowStart:
      if (!(current.row_start == from.row_start)) MutableGrid(style)->row_start = from.row_start;
      return;
    case kPropertyGridRowEnd:
      if (!(current.row_end == from.row_end)) MutableGrid(style)->row_end = from.row_end;
      return;
    case kPropertyGridColumnStart:
      if (!(current.column_start == from.column_start)) {
        MutableGrid(style)->column_start = from.column_start;
      }
      return;
    case kPropertyGridColumnEnd:
      if (!(current.column_end == from.column_end)) {
        MutableGrid(style)->column_end = from.column_end;
      }
      return;
    case kPropertyGridRowGap:
      // A row gap is kept in two fields, pixels and percent, where a percent of -1 means the gap
      // is a length. Both have to be copied, or a percentage left from before would survive a
      // switch to pixels.
      if (current.row_gap != from.row_gap) MutableGrid(style)->row_gap = from.row_gap;
      if (current.row_gap_percent != from.row_gap_percent) {
        MutableGrid(style)->row_gap_percent = from.row_gap_percent;
      }
      return;
    default:
      return;
  }
}

// The default-built grid record, created on the first call. The reference stays valid afterwards
// and can serve as the `from` of CopyGridValue to reset a single property.
const runtime_base::GridData& InitialGrid() {
  // Kept for the life of the process.
  static const auto* initial = new runtime_base::StyleGroupRef<runtime_base::GridData>(
      runtime_base::StyleGroupRef<runtime_base::GridData>::Create());
  return **initial;
}

// An empty string means there is no usable name. Callers skip it or reject the value, so it never
// becomes a key among the named lines.
std::string CustomIdentText(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kCustomIdent)) return std::string();
  return StyleTextUtf8(To<CustomIdentStyleValue>(*value).text().string());
}

// Converts one breadth: a sizing keyword, a fraction, or whatever ToLength accepts. *out is
// written only on success.
bool ConvertGridTrackBreadth(StyleResolutionState& state, const StyleValue* value,
                             runtime_base::TrackBreadth* out) {
  switch (KeywordOf(value)) {
    case kKeywordAuto:
      *out = runtime_base::TrackBreadth::Of(Length::Auto());
      return true;
    case kKeywordMinContent:
      *out = runtime_base::TrackBreadth::Of(Length(runtime_base::LengthType::kMinContent));
      return true;
    case kKeywordMaxContent:
      *out = runtime_base::TrackBreadth::Of(Length(runtime_base::LengthType::kMaxContent));
      return true;
    default:
      break;
  }
  const NumericStyleValue* numeric = NumericOf(value);
  // Fractions are taken before ToLength because they become a flex factor, not a length. A
  // negative one is raised to zero: -2fr becomes 0fr.
  if (numeric != nullptr && numeric->stored_unit() == kUnitFraction) {
    *out = runtime_base::TrackBreadth::Flex(std::max<double>(Finite(numeric->DoubleValue()), 0));
    return true;
  }
  Length length;
  // ToLength can also produce auto or none. The auto keyword was handled above and none is no
  // track breadth, so either result is refused here.
  if (!ToLength(state, value, &length) || length.IsAuto() || length.IsNone()) return false;
  *out = runtime_base::TrackBreadth::Of(length);
  return true;
}

// Accepts minmax() with two breadths, fit-content() with one length, or a bare breadth. A failing
// argument fails the whole size and leaves *out unwritten.
bool ConvertGridTrackSize(StyleResolutionState& state, const StyleValue* value,
                          runtime_base::TrackSizing* out) {
  using runtime_base::TrackSizing;
  if (value != nullptr && value->IsA(StyleValueClass::kFunction)) {
    const auto& function = To<FunctionStyleValue>(*value);
    if (function.function() == kKeywordMinmax && function.size() == 2) {
      runtime_base::TrackBreadth min;
      runtime_base::TrackBreadth max;
      if (!ConvertGridTrackBreadth(state, function.item(0), &min) ||
          !ConvertGridTrackBreadth(state, function.item(1), &max)) {
        return false;
      }
      *out = TrackSizing::FromMinMax(min, max);
      return true;
    }
    if (function.function() == kKeywordFitContent && function.size() == 1) {
      Length limit;
      if (!ToLength(state, function.item(0), &limit) || limit.IsAuto() || limit.IsNone()) {
        return false;
      }
      *out = TrackSizing::FitContent(limit);
      return true;
    }
    // Another function, or one of these two with the wrong number of arguments, fails here instead
    // of being tried as a plain breadth.
    return false;
  }
  runtime_base::TrackBreadth breadth;
  if (!ConvertGridTrackBreadth(state, value, &breadth)) return false;
  *out = TrackSizing::FromBreadth(breadth);
  return true;
}

// Records the names of one line-names item at the given line. `named` may be null, as it is for
// both callers in this file, because UpdateNamedLines later derives the lines by name from the
// ordered map.
void AddNamedGridLines(const StyleValueList& names, int64_t line,
                       runtime_base::NamedLinesMap* named,
                       runtime_base::OrderedNamedLinesMap* ordered) {
  for (uint32_t i = 0; i < names.size(); ++i) {
    std::string name = CustomIdentText(names.item(i));
    if (name.empty()) continue;
    // Has to come before the ordered map takes the name, since that push moves the string away.
    if (named != nullptr) (*named)[name].push_back(line);
    (*ordered)[line].push_back(std::move(name));
  }
}

// The tracks of one repeat(auto-fill | auto-fit, ...) with the lines between them.
bool ConvertGridAutoRepeat(StyleResolutionState& state, const GridAutoRepeatValue& value,
                           runtime_base::GridTrackList* out) {
  // Any keyword other than auto-fit counts as auto-fill.
  out->repeat = value.keyword() == kKeywordAutoFit ? runtime_base::GridTrackList::kAutoFit
                                                   : runtime_base::GridTrackList::kAutoFill;
  const size_t limit = GridTrackSizeLimit();
  // The index of the next line, counting the tracks past the limit that are not kept.
  size_t line = 0;
  for (uint32_t i = 0; i < value.size(); ++i) {
    const StyleValue* item = value.item(i);
    if (item != nullptr && item->IsA(StyleValueClass::kGridLineNames)) {
      if (line <= limit) {
        AddNamedGridLines(To<StyleValueList>(*item), static_cast<int64_t>(line), nullptr,
                          &out->repeat_line_names);
      }
      continue;
    }
    runtime_base::TrackSizing size;
    // Tracks past the limit are converted as well, so an invalid one still rejects the whole
    // repetition.
    if (!ConvertGridTrackSize(state, item, &size)) return false;
    if (line < limit) out->repeat_tracks.push_back(std::move(size));
    ++line;
  }
  // A repetition that kept no track, such as one holding only line names, is a failure.
  return !out->repeat_tracks.empty();
}

// "none", or tracks with named lines between them and at most one automatic repetition. At most
// GridTrackSizeLimit() tracks are kept: the tracks past it, the names of the lines after them
// and a repetition that would stand past them are ignored.
bool ConvertGridTrackList(StyleResolutionState& state, const StyleValue* value,
                          runtime_base::GridTrackList* out) {
  // Leaves *out untouched, so the caller has to pass a fresh list for "none" to mean no tracks.
  if (KeywordOf(value) == kKeywordNone) return true;
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  const int64_t limit = static_cast<int64_t>(GridTrackSizeLimit());
  // The index of the next line, counting the tracks that are not kept.
  int64_t line = 0;
  // Remembers a repetition that was left out for lack of room. A second one is then still
  // rejected, and names standing after the first are not credited to the line before it.
  bool repeat_dropped = false;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    if (item == nullptr) return false;
    if (item->IsA(StyleValueClass::kGridLineNames)) {
      const auto& names = To<StyleValueList>(*item);
      if (line > limit) continue;
      bool after_repeat =
          out->repeat != runtime_base::GridTrackList::kNoRepeat && line == out->insertion_point;
      // Once a repetition was dropped at the limit, names met at that same line belong to a line
      // behind the missing tracks.
      if (repeat_dropped && line == limit) continue;
      if (!after_repeat) {
        AddNamedGridLines(names, line, nullptr, &out->line_names);
        continue;
      }
      for (uint32_t n = 0; n < names.size(); ++n) {
        std::string name = CustomIdentText(names.item(n));
        if (!name.empty()) out->names_after_repeat.push_back(std::move(name));
      }
      continue;
    }
    if (item->IsA(StyleValueClass::kGridAutoRepeat)) {
      // At most one automatic repetition is allowed, counting one that was dropped.
      if (out->repeat != runtime_base::GridTrackList::kNoRepeat || repeat_dropped) return false;
      runtime_base::GridTrackList repeat;
      // Converted into a local list before the room is checked, so an invalid repetition fails the
      // value even where it would not be kept.
      if (!ConvertGridAutoRepeat(state, To<GridAutoRepeatValue>(*item), &repeat)) return false;
      // With every track already kept there is no room for the repeated ones.
      if (line >= limit) {
        repeat_dropped = true;
        continue;
      }
      out->repeat = repeat.repeat;
      out->repeat_tracks = std::move(repeat.repeat_tracks);
      out->repeat_line_names = std::move(repeat.repeat_line_names);
      out->insertion_point = line;
      continue;
    }
    runtime_base::TrackSizing size;
    // Converted before the limit is checked, so the limit shortens a list but never hides an
    // invalid track in it.
    if (!ConvertGridTrackSize(state, item, &size)) return false;
    if (line < limit) out->tracks.push_back(std::move(size));
    ++line;
  }
  return true;
}

// Resets *out first, and that default is the result for auto. A lone identifier becomes a named
// placement; numbers and "span" are accepted only inside a list. After a failure *out may be
// partly filled and must not be used.
bool ConvertGridPosition(const StyleValue* value, runtime_base::GridLinePlacement* out) {
  using runtime_base::GridLinePlacement;
  *out = GridLinePlacement();
  if (KeywordOf(value) == kKeywordAuto) return true;
  if (value != nullptr && value->IsA(StyleValueClass::kCustomIdent)) {
    out->kind = GridLinePlacement::kName;
    out->name = CustomIdentText(value);
    return !out->name.empty();
  }
  if (value == nullptr || !value->IsA(StyleValueClass::kList)) return false;
  const auto& list = To<StyleValueList>(*value);
  out->kind = GridLinePlacement::kLine;
  bool has_integer = false;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const StyleValue* item = list.item(i);
    // The parts may come in any order: "span 2" gives kSpan with 2, and "main 3" gives kLine with
    // 3 and the name main. A repeated number or name overwrites the earlier one.
    if (KeywordOf(item) == kKeywordSpan) {
      out->kind = GridLinePlacement::kSpan;
    } else if (const NumericStyleValue* numeric = NumericOf(item)) {
      out->integer = numeric->IntValueClamped();
      has_integer = true;
    } else if (item != nullptr && item->IsA(StyleValueClass::kCustomIdent)) {
      out->name = CustomIdentText(item);
    } else {
      return false;
    }
  }
  // A name without a number is its first line ("span name": one track to that line).
  if (!has_integer) {
    // Neither a number nor a name, as with "span" alone or an empty list, places nothing and is
    // rejected.
    if (out->name.empty()) return false;
    out->integer = 1;
  }
  return true;
}

// Reads the sizes of implicit tracks from a list or a single value. They are gathered in a local
// vector, so *out keeps its content when an item fails or the list is empty.
bool ConvertGridTrackSizeList(StyleResolutionState& state, const StyleValue* value,
                              std::vector<runtime_base::TrackSizing>* out) {
  std::vector<runtime_base::TrackSizing> sizes;
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      runtime_base::TrackSizing size;
      if (!ConvertGridTrackSize(state, list.item(i), &size)) return false;
      // Entries past the limit are checked but not stored.
      if (sizes.size() < GridTrackSizeLimit()) sizes.push_back(std::move(size));
    }
  } else {
    runtime_base::TrackSizing size;
    if (!ConvertGridTrackSize(state, value, &size)) return false;
    sizes.push_back(std::move(size));
  }
  if (sizes.empty()) return false;
  *out = std::move(sizes);
  return true;
}

// Packs a direction bit and a density bit. "dense" may stand first, second or alone: "dense
// column" and "column dense" agree, and "dense" alone means dense rows. An unknown first keyword
// falls back to sparse rows, so this conversion cannot fail.
uint8_t ConvertGridAutoFlow(const StyleValue* value) {
  using runtime_base::GridData;
  int32_t first = KeywordOf(value);
  int32_t second = 0;
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    first = list.size() > 0 ? KeywordOf(list.item(0)) : 0;
    second = list.size() > 1 ? KeywordOf(list.item(1)) : 0;
  }
  const uint8_t row_sparse = GridData::kFlowRow | GridData::kFlowSparse;
  const uint8_t row_dense = GridData::kFlowRow | GridData::kFlowDense;
  const uint8_t column_sparse = GridData::kFlowColumn | GridData::kFlowSparse;
  const uint8_t column_dense = GridData::kFlowColumn | GridData::kFlowDense;
  switch (first) {
    case kKeywordRow:
      return second == kKeywordDense ? row_dense : row_sparse;
    case kKeywordColumn:
      return second == kKeywordDense ? column_dense : column_sparse;
    case kKeywordDense:
      return second == kKeywordColumn ? column_dense : row_dense;
    default:
      return row_sparse;
  }
}

namespace {

// Stores the areas and their counts where they differ, then the lines they name.
void SetGridAreas(ComputedStyle& style, const runtime_base::NamedAreaMap& areas, int64_t rows,
                  int64_t columns) {
  // Each comparison reads the grid through style anew, because the store before it may have given
  // the style another record.
  if (style.extra().grid->areas != areas) MutableGrid(style)->areas = areas;
  if (style.extra().grid->area_rows != rows) MutableGrid(style)->area_rows = rows;
  if (style.extra().grid->area_columns != columns) MutableGrid(style)->area_columns = columns;
  UpdateNamedLines(style);
}

}  // namespace

void ApplyInitialGridAreas(StyleResolutionState& state) { SetGridAreas(*state.style(), {}, 0, 0); }

// Without a parent style the initial areas apply. Only the areas and their counts come from the
// parent; the lines by name are rebuilt, since they also depend on this style's own track lists.
void ApplyInheritGridAreas(StyleResolutionState& state) {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return ApplyInitialGridAreas(state);
  const runtime_base::GridData& from = *parent->extra().grid;
  SetGridAreas(*state.style(), from.areas, from.area_rows, from.area_columns);
}

void ApplyValueGridAreas(StyleResolutionState& state, const StyleValue* value) {
  // none comes here as the initial value; another keyword leaves the areas as they are.
  if (value == nullptr || !value->IsA(StyleValueClass::kGridTemplateAreas)) return;
  const auto& template_areas = To<GridTemplateAreasValue>(*value);
  runtime_base::NamedAreaMap areas;
  template_areas.areas().ForEach([&](const RefStringRecord* name, const GridCellRect& rect) {
    RefString text(const_cast<RefStringRecord*>(name));
    // Filled by position: name, column start, column end, row start, row end. The order has to
    // match the fields of GridArea.
    areas.push_back({StyleTextUtf8(text), rect.columns.start, rect.columns.end, rect.rows.start,
                     rect.rows.end});
  });
  // Bucket order depends on the table; keep the areas in name order so equal maps compare equal.
  std::sort(areas.begin(), areas.end(),
            [](const runtime_base::GridArea& a, const runtime_base::GridArea& b) {
              return a.name < b.name;
            });
  SetGridAreas(*state.style(), areas, static_cast<int64_t>(template_areas.row_count()),
               static_cast<int64_t>(template_areas.column_count()));
}

// Parses one value into a copy of the current grid record and lets CopyGridValue store the single
// property that `id` names. Every conversion failure returns before that call, so an invalid value
// leaves the style as it was.
void ApplyGridValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = *state.style();
  runtime_base::GridData parsed = *style.extra().grid;
  switch (id) {
    case kPropertyGridTemplateRows:
    case kPropertyGridTemplateColumns: {
      runtime_base::GridTrackList tracks;
      if (!ConvertGridTrackList(state, value, &tracks)) return;
      (id == kPropertyGridTemplateRows ? parsed.rows : parsed.columns) = std::move(tracks);
      break;
    }
    case kPropertyGridAutoRows:
    case kPropertyGridAutoColumns: {
      std::vector<runtime_base::TrackSizing> sizes;
      if (!ConvertGridTrackSizeList(state, value, &sizes)) return;
      (id == kPropertyGridAutoRows ? parsed.auto_rows : parsed.auto_columns) = std::move(sizes);
      break;
    }
    case kPropertyGridAutoFlow:
      parsed.flow = ConvertGridAutoFlow(value);
      break;
    case kPropertyGridTemplateAreas:
      // Areas have their own path, which compares, stores and rebuilds the named lines, so the
      // shared copy at the end is skipped.
      return ApplyValueGridAreas(state, value);
    case kPropertyGridRowStart:
    case kPropertyGridRowEnd:
    case kPropertyGridColumnStart:
    case kPropertyGridColumnEnd: {
      runtime_base::GridLinePlacement placement;
      if (!ConvertGridPosition(value, &placement)) return;
      (id == kPropertyGridRowStart      ? parsed.row_start
       : id == kPropertyGridRowEnd      ? parsed.row_end
       : id == kPropertyGridColumnStart ? parsed.column_start
                                        : parsed.column_end) = std::move(placement);
      break;
    }
    case kPropertyGridRowGap: {
      float pixels = 0;
      // -1 marks a gap that is not a percentage. "normal" gives 0 and -1, 10px gives 10 and -1 at
      // a zoom of one, and 5% gives 0 pixels and 5 percent. Negative input is raised to 0, so it
      // cannot collide with the mark.
      float percent = -1;
      const NumericStyleValue* numeric = NumericOf(value);
      if (KeywordOf(value) == kKeywordNormal) {
        pixels = 0;
      } else if (numeric != nullptr && numeric->UnitType() == kUnitPercentage) {
        // Resolved by the layout against the container's content height.
        percent = std::max(0.0f, static_cast<float>(numeric->DoubleValue()));
      } else if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) {
        return;
      }
      parsed.row_gap = std::max(0.0f, pixels);
      parsed.row_gap_percent = percent;
      break;
    }
    default:
      return;
  }
  // `parsed` still carries the old lines by name. That does no harm, because only the named
  // property is copied and the lines are rebuilt after a template change.
  CopyGridValue(style, id, parsed);
}

// --- Alignment ---
// Content words (align-content, justify-content): bits 0-3 the position (normal, baseline, last
// baseline, center, start, end, flex-start, flex-end, left, right), bits 4-6 the distribution
// (none, space-between, space-around, space-evenly, stretch), bits 7-8 the overflow (none,
// unsafe, safe). Item and self words: bits 0-3 the position (auto, normal, stretch, baseline,
// last baseline, center, start, end, self-start, self-end, flex-start, flex-end, left, right),
// bit 4 legacy, bits 5-6 the overflow.
bool IsContentAlignment(int32_t id) {
  // Selects between the two word layouts described above; the remaining alignment ids use the item
  // layout.
  return id == kPropertyAlignContent || id == kPropertyJustifyContent;
}

// Index into alignment_words. Slots 0 and 3 hold content words and the others item words. An id
// that is not listed lands in slot 5, so callers must pass alignment properties only.
uint32_t AlignmentSlot(int32_t id) {
  switch (id) {
    case kPropertyAlignContent:
      return 0;
    case kPropertyAlignItems:
      return 1;
    case kPropertyAlignSelf:
      return 2;
    case kPropertyJustifyContent:
      return 3;
    case kPropertyJustifyItems:
      return 4;
    default:
      return 5;
  }
}

// Flattens nested pairs and lists into keywords in reading order. A value of another class adds
// nothing, and the converters then reject the empty result.
void CollectKeywords(const StyleValue* value, std::vector<int32_t>* out) {
  if (value == nullptr) return;
  if (value->IsA(StyleValueClass::kIdentifier)) {
    out->push_back(To<IdentifierStyleValue>(*value).keyword());
  } else if (value->IsA(StyleValueClass::kPair)) {
    CollectKeywords(To<StyleValuePair>(*value).first(), out);
    CollectKeywords(To<StyleValuePair>(*value).second(), out);
  } else if (value->IsA(StyleValueClass::kContentAlignment)) {
    const auto& content = To<ContentAlignmentValue>(*value);
    // A zero part is unset and is left out, so it cannot be read as an unknown keyword later.
    for (int32_t k : {content.distribution(), content.position(), content.overflow()}) {
      if (k != 0) out->push_back(k);
    }
  } else if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) CollectKeywords(list.item(i), out);
  }
}

// Returns the position number of the item layout. 0 covers both auto and an unknown keyword, which
// is why ConvertSelfAlignment tests for auto separately.
uint32_t ItemPositionForKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordNormal:
      return 1;
    case kKeywordStretch:
      return 2;
    case kKeywordBaseline:
    case kKeywordFirstBaseline:
      return 3;
    case kKeywordLastBaseline:
      return 4;
    case kKeywordCenter:
      return 5;
    case kKeywordStart:
      return 6;
    case kKeywordEnd:
      return 7;
    case kKeywordSelfStart:
      return 8;
    case kKeywordSelfEnd:
      return 9;
    case kKeywordFlexStart:
      return 10;
    case kKeywordFlexEnd:
      return 11;
    case kKeywordLeft:
      return 12;
    case kKeywordRight:
      return 13;
    default:
      return 0;
  }
}

// The numbers differ from the item positions: center is 3 here and 5 there. 0 means the keyword is
// no content position; normal and the distribution keywords have to be handled before this lookup.
uint32_t ContentPositionForKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordBaseline:
    case kKeywordFirstBaseline:
      return 1;
    case kKeywordLastBaseline:
      return 2;
    case kKeywordCenter:
      return 3;
    case kKeywordStart:
      return 4;
    case kKeywordEnd:
      return 5;
    case kKeywordFlexStart:
      return 6;
    case kKeywordFlexEnd:
      return 7;
    case kKeywordLeft:
      return 8;
    case kKeywordRight:
      return 9;
    default:
      return 0;
  }
}

namespace {

// The keywords of an alignment value with "first" dropped and "last baseline" made one keyword.
std::vector<int32_t> AlignmentKeywords(const StyleValue* value) {
  std::vector<int32_t> collected;
  CollectKeywords(value, &collected);
  std::vector<int32_t> keywords;
  bool last = false;
  for (int32_t keyword : collected) {
    if (keyword == kKeywordFirst) continue;
    // "last" is held back until its baseline arrives, so "last baseline" yields the single keyword
    // kKeywordLastBaseline. A "last" on its own adds nothing, which leaves an empty list for the
    // converters to reject.
    if (keyword == kKeywordLast) {
      last = true;
      continue;
    }
    if (keyword == kKeywordFirstBaseline) keyword = kKeywordBaseline;
    if (keyword == kKeywordBaseline && last) keyword = kKeywordLastBaseline;
    keywords.push_back(keyword);
  }
  return keywords;
}

// 0 means this is no overflow keyword, so callers can use the result both as the test and as the
// value.
uint32_t OverflowForKeyword(int32_t keyword) {
  return keyword == kKeywordSafe ? 2 : keyword == kKeywordUnsafe ? 1 : 0;
}

}  // namespace

// Fills the parts of an item word. "safe center" gives overflow 2 and position 5, which the layout
// above packs as 5 | 2 << 5 = 69. A later keyword replaces an earlier one of the same part, and an
// unknown keyword fails the value, possibly after some parts were written.
bool ConvertSelfAlignment(const StyleValue* value, ItemAlignment* out) {
  *out = ItemAlignment();
  std::vector<int32_t> keywords = AlignmentKeywords(value);
  if (keywords.empty()) return false;
  for (int32_t keyword : keywords) {
    if (uint32_t overflow = OverflowForKeyword(keyword)) {
      out->overflow = overflow;
    } else if (keyword == kKeywordLegacy) {
      out->legacy = true;
    } else if (uint32_t position = ItemPositionForKeyword(keyword)) {
      out->position = position;
    } else if (keyword == kKeywordAuto) {
      out->position = 0;
    } else {
      return false;
    }
  }
  return true;
}

// Fills the parts of a content word. "safe center" gives position 3 and overflow 2, packed by the
// layout above as 3 | 2 << 7 = 259, while "space-between" gives 1 << 4 = 16. Stretch is a
// distribution here, not a position as it is for items.
bool ConvertContentAlignment(const StyleValue* value, ContentAlignment* out) {
  *out = ContentAlignment();
  std::vector<int32_t> keywords = AlignmentKeywords(value);
  if (keywords.empty()) return false;
  for (int32_t keyword : keywords) {
    if (uint32_t overflow = OverflowForKeyword(keyword)) {
      out->overflow = overflow;
      continue;
    }
    // Each continue moves on to the next keyword of the loop; only keywords that reach the break
    // go through the position lookup below.
    switch (keyword) {
      case kKeywordSpaceBetween:
        out->distribution = 1;
        continue;
      case kKeywordSpaceAround:
        out->distribution = 2;
        continue;
      case kKeywordSpaceEvenly:
        out->distribution = 3;
        continue;
      case kKeywordStretch:
        out->distribution = 4;
        continue;
      // Needs its own case, because the lookup returns 0 for normal and 0 counts as a failure
      // there.
      case kKeywordNormal:
        out->position = 0;
        continue;
      default:
        break;
    }
    uint32_t position = ContentPositionForKeyword(keyword);
    if (position == 0) return false;
    out->position = position;
  }
  return true;
}

// The stored word of an alignment value; false for keywords the word cannot hold.
bool AlignmentWord(int32_t id, const StyleValue* value, uint32_t* word) {
  // The layout has to follow the property, since the same keyword has different numbers in the
  // two. *word is written only after a successful conversion.
  if (IsContentAlignment(id)) {
    ContentAlignment content;
    if (!ConvertContentAlignment(value, &content)) return false;
    *word = content.Word();
    return true;
  }
  ItemAlignment item;
  if (!ConvertSelfAlignment(value, &item)) return false;
  *word = item.Word();
  return true;
}

void SetAlignmentWord(ComputedStyle& style, int32_t id, uint32_t word) {
  uint32_t slot = AlignmentSlot(id);
  // Compares before asking for write access, so setting an equal word leaves the extra data
  // shared.
  if (style.extra().alignment_words[slot] == word) return;
  style.MutableExtra()->alignment_words[slot] = word;
}

// A tab size: a count of spaces, or a length in pixels.
void SetTabSize(ComputedStyle& style, float size, bool is_length) {
  const runtime_base::InheritedExtraData& data = style.inherited_extra();
  // Size and unit are compared together, since 8 spaces and 8 pixels are different tab sizes with
  // the same number.
  if (data.tab_size == size && (data.tab_size_is_length != 0) == is_length) return;
  runtime_base::InheritedExtraData* mutable_data = style.MutableInheritedExtra();
  mutable_data->tab_size = size;
  mutable_data->tab_size_is_length = is_length ? 1 : 0;
}

}  // namespace style_appliers
}  // namespace engine
