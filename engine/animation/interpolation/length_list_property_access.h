// Length list property access: the properties whose computed value is several Lengths (a pair,
// a pair with a depth, the x or y positions of a layer list, the stroke's dash lengths) seen as
// one flat LengthVector, read and written by property id.
//
//   runtime_base::LengthVector lengths;
//   if (GetLengthListProperty(kPropertyObjectPosition, *style, &lengths)) ...   // two lengths
//   SetLengthListProperty(kPropertyObjectPosition, writable_style, lengths);
//
// A layer position measured from the far edge (right, bottom) reads as 100% minus its offset and
// is written back from the near edge. Writing positions walks the layers in order, appending
// layers when the vector is longer than the list and marking the layers past its end as not set
// for that axis. A write takes the count it needs (a pair two lengths, the transform origin
// three); a shorter vector stops the program, as the length-list type always passes the count of
// the property's own read. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LENGTH_LIST_PROPERTY_ACCESS_H_
#define ENGINE_ANIMATION_INTERPOLATION_LENGTH_LIST_PROPERTY_ACCESS_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_group_access.h"
#include "runtime_base/style/style_layers.h"

namespace engine {

// Appends the Lengths of `property` to `lengths`; false for ids that are not length lists.
[[nodiscard]] bool GetLengthListProperty(int32_t property, const runtime_base::ComputedStyle& style,
                                         runtime_base::LengthVector* lengths);

// Stores `lengths` into `property` of `style`; other ids change nothing.
void SetLengthListProperty(int32_t property, runtime_base::ComputedStyle* style,
                           const runtime_base::LengthVector& lengths);

// Whether the property refuses negative lengths (the corner radii and the dash lengths).
bool LengthListPropertyIsNonNegative(int32_t property);

// The per-axis steps of the layer position write: store the position measured from the near
// edge and mark it set, or mark the axis not set.
struct Layer {
  static void SetXPosition(runtime_base::LayerRecord* layer, const runtime_base::Length& x);
  static void SetYPosition(runtime_base::LayerRecord* layer, const runtime_base::Length& y);
  static void ClearXPosition(runtime_base::LayerRecord* layer);
  static void ClearYPosition(runtime_base::LayerRecord* layer);
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LENGTH_LIST_PROPERTY_ACCESS_H_
