#include "engine/css/values/grid_template_areas_value.h"

#include "engine/css/cssom/style_serialization.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return value < low ? low : (value > high ? high : static_cast<int32_t>(value));
}

GridSpan MakeSpan(int64_t start, int64_t end) {
  return GridSpan{Clamp(start, -1000, 999), Clamp(end, -999, 1000), true};
}

bool IsNameCharacter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c >= 128;
}

bool IsNullCell(const RefString& name) { return name.Length() == 1 && name[0] == '.'; }

}  // namespace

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
    uint32_t j = i + 1;
    while (j < names.size() && names[j] == names[i]) ++j;
    const RefString& name = names[i];
    GridSpan columns = MakeSpan(i, j);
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
  for (uint64_t row = 0; row < row_count_; ++row) {
    if (row != 0) out->AppendByte(' ');
    StringAccumulator line;
    for (uint64_t column = 0; column < column_count_; ++column) {
      if (column != 0) line.AppendByte(' ');
      const RefStringRecord* found = nullptr;
      areas_.ForEach([&](const RefStringRecord* name, const GridCellRect& area) {
        if (found == nullptr && static_cast<int64_t>(row) >= area.rows.start &&
            static_cast<int64_t>(row) < area.rows.end &&
            static_cast<int64_t>(column) >= area.columns.start &&
            static_cast<int64_t>(column) < area.columns.end) {
          found = name;
        }
      });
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
  return a.row_count_ == b.row_count_ && a.column_count_ == b.column_count_ &&
         NamedGridAreaMap::Equals(a.areas_, b.areas_);
}

}  // namespace engine
