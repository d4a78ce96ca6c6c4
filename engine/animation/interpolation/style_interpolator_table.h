// StyleInterpolatorTable: the InterpolatorRegistry of the style properties. A table of rows, each
// a property id and the maker of one interpolator; a property's list holds an interpolator for
// each of its rows, in table order (the first that converts a keyframe wins). Lists are made on
// first use and kept for the table's life.
//
//   StyleInterpolatorTable table;
//   const InterpolatorList* list = table.Get(AnimatedPropertyKey::ForProperty(kPropertyWidth));
//   // one LengthInterpolator
//
// Presentation attributes share their property's list; custom properties and attributes have
// none here. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_STYLE_INTERPOLATOR_TABLE_H_
#define ENGINE_ANIMATION_INTERPOLATION_STYLE_INTERPOLATOR_TABLE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

using InterpolatorMaker = std::unique_ptr<PropertyInterpolator> (*)(const AnimatedPropertyKey&);

struct InterpolatorTableRow {
  int32_t property;
  InterpolatorMaker make;
};

// Every row, in order.
const std::vector<InterpolatorTableRow>& InterpolatorTableRows();

class StyleInterpolatorTable final : public InterpolatorRegistry {
 public:
  StyleInterpolatorTable() = default;
  StyleInterpolatorTable(const StyleInterpolatorTable&) = delete;
  StyleInterpolatorTable& operator=(const StyleInterpolatorTable&) = delete;

  // The list of a style property or presentation attribute (empty when no row names it); null
  // for other keys.
  const InterpolatorList* Get(const AnimatedPropertyKey& key) const override;
  // The table never changes its lists.
  const void* Version() const override { return this; }

 private:
  struct Entry {
    std::vector<std::unique_ptr<PropertyInterpolator>> owned;
    InterpolatorList list;
  };
  mutable std::map<int32_t, Entry> entries_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_STYLE_INTERPOLATOR_TABLE_H_
