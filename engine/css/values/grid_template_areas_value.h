// GridTemplateAreasValue (class 33): the named areas of grid-template-areas, each a rectangle of
// columns and rows, with the template's row and column counts.
//
//   auto* areas = MakeStyleValue<GridTemplateAreasValue>();
//   bool ok = areas->AddRow(row_text);   // false: bad character, wrong width, not a rectangle
//
// Built by one grammar and immutable afterwards. Main thread (the values' heap).

#ifndef ENGINE_CSS_VALUES_GRID_TEMPLATE_AREAS_VALUE_H_
#define ENGINE_CSS_VALUES_GRID_TEMPLATE_AREAS_VALUE_H_

#include <stdint.h>

#include "engine/css/values/grid_area_names.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/buffer_vector.h"

namespace engine {

class StringAccumulator;

class GridTemplateAreasValue : public StyleValue {
 public:
  GridTemplateAreasValue() : StyleValue(StyleValueClass::kGridTemplateAreas) {}
  // A value holding a copy of `areas` over a template of the given size.
  GridTemplateAreasValue(const NamedGridAreaMap& areas, uint64_t rows, uint64_t columns);
  ~GridTemplateAreasValue() = default;

  // Adds the next row; false when the row is empty or holds a bad character, when its width
  // differs from the first row's, or when an area would stop being a rectangle.
  [[nodiscard]] bool AddRow(const RefString& text);

  const NamedGridAreaMap& areas() const { return areas_; }
  const GridCellRect* FindArea(const RefString& name) const { return areas_.Find(name); }
  uint64_t row_count() const { return row_count_; }
  uint64_t column_count() const { return column_count_; }
  // The rows as strings, a full stop for every unnamed cell.
  void AppendText(StringAccumulator* out) const;
  static bool Equals(const GridTemplateAreasValue& a, const GridTemplateAreasValue& b);

 private:
  NamedGridAreaMap areas_;
  uint64_t row_count_ = 0;
  uint64_t column_count_ = 0;
};

// The names of one row; empty when a code unit is not allowed. A run of full stops is one
// unnamed cell, written ".".
BufferVector<RefString> SplitGridAreaRow(const RefString& text);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_GRID_TEMPLATE_AREAS_VALUE_H_
