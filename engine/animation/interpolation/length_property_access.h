// Length property access: the computed Length of a length-valued property, read and written by
// property id, so that the length interpolation types never look at a ComputedStyle field
// themselves.
//
//   runtime_base::Length width;
//   if (GetLengthProperty(kPropertyWidth, *style, &width)) ...      // false: no length here
//   SetLengthProperty(kPropertyWidth, writable_style, Length::Fixed(40));
//   bool clamp = LengthPropertyIsNonNegative(kPropertyWidth);        // true
//
// A read answers false (the out value untouched) for an id without a length in the style. A
// write compares first: an unchanged length copies no shared group, with one exception: the
// properties kept in records of the paint group (59, 125, 126, 249, 253, 254, 273, 419, 420) take
// the style's own paint group before the comparison, sparing only the record. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LENGTH_PROPERTY_ACCESS_H_
#define ENGINE_ANIMATION_INTERPOLATION_LENGTH_PROPERTY_ACCESS_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_length.h"

namespace engine {

// The width the border, column rule and outline widths start at, in pixels (medium).
inline constexpr float kInitialPackedWidth = 3;

// Stores the computed Length of `property` in `style` into `out` and returns true; false, `out`
// untouched, when the property has no Length in this style.
[[nodiscard]] bool GetLengthProperty(int32_t property, const runtime_base::ComputedStyle& style,
                                     runtime_base::Length* out);

// The initial Length of `property` (false when it has none).
[[nodiscard]] bool InitialLengthProperty(int32_t property, runtime_base::Length* out);

// Writes `length` into `property` of `style` (a style the caller may modify; the groups it shares
// are copied first where a field changes). False, nothing changed, for a property that cannot be
// written, or a value it refuses.
bool SetLengthProperty(int32_t property, runtime_base::ComputedStyle* style,
                       const runtime_base::Length& length);

// Whether the property refuses negative lengths (the length type's value range).
bool LengthPropertyIsNonNegative(int32_t property);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LENGTH_PROPERTY_ACCESS_H_
