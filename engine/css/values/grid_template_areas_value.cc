/*
 * Builds the named areas of a grid template row by row and writes them back as text. AddRow splits
 * a row into cell names, joins neighbouring equal names into a column span, and either starts an
 * area or extends one from the row above. AppendText goes the other way, painting the rectangles
 * into a table of cells and writing one string per row.
 */
#include "engine/css/values/grid_template_areas_value.h"

#include <algorithm>
#include <vector>

#include "engine/css/properties/style_serialization.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : static_cast<int32_t>(value));
}

GridSpan MakeSpan(int64_t start, int64_t end) {
  return GridSpan{Clamp(start, -1000, 999), Clamp(end, -999, 1000), true};
}

// Code units from 128 up are all accepted, so both halves of a surrogate pair pass.
bool IsNameCharacter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c >= 128;
}

// A full stop is not a name character, so no real name can be mistaken for an unnamed cell.
bool IsNullCell(const RefString& name) { return name.Length() == 1 && name[0] == '.'; }

}  // namespace

// Dots and names end each other without a space between them: "a..b . ." gives a, ., b, ., and a
// last full stop.
BufferVector<RefString> SplitGridAreaRow(const RefString& text) {
  BufferVector<RefString> names;
  StringAccumulator current;
  bool in_name = false;
  bool in_dots = false;
  auto finish = [&]() {
    if (!in_name && !in_dots) return;
    RefString name;
    current.ToString(&name);
    names.Append(name);
    current.Clear();
    in_name = false;
    in_dots = false;
  };
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      finish();
    } else if (c == '.') {
      if (in_name) finish();
      if (!in_dots) current.AppendByte('.');
      in_dots = true;
    } else if (IsNameCharacter(c)) {
      if (in_dots) finish();
      current.AppendUnit16(c);
      in_name = true;
    } else {
      // Drops the names gathered so far; AddRow takes the empty result as a failure.
      return BufferVector<RefString>();
    }
  }
  finish();
  return names;
}

GridTemplateAreasValue::GridTemplateAreasValue(const NamedGridAreaMap& areas, uint64_t rows,
                                               uint64_t columns)
    : StyleValue(StyleValueClass::kGridTemplateAreas), row_count_(rows), column_count_(columns) {
  NamedGridAreaMap::Copy(&areas_, areas);
}

// Earlier areas of the row are already stored when a later one fails, so the value is to be used
// only while every call has returned true.
bool GridTemplateAreasValue::AddRow(const RefString& text) {
  if (text.IsNull()) return false;
  BufferVector<RefString> names = SplitGridAreaRow(text);
  if (names.size() == 0) return false;
  if (row_count_ == 0) {
    column_count_ = names.size();
  } else if (names.size() != column_count_) {
    return false;
  }
  int64_t row = row_count_;
  for (uint32_t i = 0; i < names.size();) {
    if (IsNullCell(names[i])) {
      ++i;
      continue;
    }
    // Takes the whole run of one name at once: in "a a b" the name a covers columns 0 to 2 and the
    // loop goes on at b.
    uint32_t j = i + 1;
    while (j < names.size() && names[j] == names[i]) ++j;
    const RefString& name = names[i];
    GridSpan columns = MakeSpan(i, j);
    // A known area must end at this row and have the same columns. "a a" followed by "a b" fails
    // on the columns; "a b a" fails at the second a, whose area already ends at row + 1.
    GridCellRect* existing = areas_.FindMutable(name);
    if (existing == nullptr) {
      areas_.Add(name, GridCellRect{columns, MakeSpan(row, row + 1)});
    } else {
      // The area grows downwards only while it stays a rectangle.
      if (existing->rows.end != row || !(existing->columns == columns)) return false;
      existing->rows = MakeSpan(existing->rows.start, row + 1);
    }
    i = j;
  }
  ++row_count_;
  return true;
}

void GridTemplateAreasValue::AppendText(StringAccumulator* out) const {
  // One pass over the areas names the cells, one pass over the cells writes them, so a large
  // template costs its cells and its areas, not their product.
  uint64_t cell_count = row_count_ * column_count_;
  std::vector<const RefStringRecord*> cells(static_cast<size_t>(cell_count), nullptr);
  // An areas map passed to the constructor need not fit the given size, so lines are limited to
  // the table before they index it.
  auto clamp = [](int64_t value, uint64_t limit) {
    return static_cast<uint64_t>(std::clamp<int64_t>(value, 0, static_cast<int64_t>(limit)));
  };
  areas_.ForEach([&](const RefStringRecord* name, const GridCellRect& area) {
    uint64_t row_end = clamp(area.rows.end, row_count_);
    uint64_t column_end = clamp(area.columns.end, column_count_);
    for (uint64_t row = clamp(area.rows.start, row_count_); row < row_end; ++row) {
      for (uint64_t column = clamp(area.columns.start, column_count_); column < column_end;
           ++column) {
        // Where areas overlap the first one visited names the cell.
        const RefStringRecord*& cell = cells[row * column_count_ + column];
        if (cell == nullptr) cell = name;
      }
    }
  });
  for (uint64_t row = 0; row < row_count_; ++row) {
    if (row != 0) out->AppendByte(' ');
    StringAccumulator line;
    for (uint64_t column = 0; column < column_count_; ++column) {
      if (column != 0) line.AppendByte(' ');
      const RefStringRecord* found = cells[row * column_count_ + column];
      if (found == nullptr) {
        line.AppendByte('.');
      } else {
        line.AppendSpan(RecordSpan(found));
      }
    }
    RefString text;
    line.ToString(&text);
    SerializeStyleString(RefStringSpan::FromRefString(text), out);
  }
}

bool GridTemplateAreasValue::Equals(const GridTemplateAreasValue& a,
                                    const GridTemplateAreasValue& b) {
  // The counts matter beside the areas, since unnamed cells belong to none: "a" and "a ." hold the
  // same area but differ in width.
  return a.row_count_ == b.row_count_ && a.column_count_ == b.column_count_ &&
         NamedGridAreaMap::Equals(a.areas_, b.areas_);
}

}  // namespace engine
