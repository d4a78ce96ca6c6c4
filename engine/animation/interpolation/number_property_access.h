// Number property access: the computed value of a property that holds a single number (a float,
// a 16- or 32-bit integer, or line-height's percentage), read, clamped to what the property can
// hold, and written back by property id.
//
//   double opacity = 0;
//   if (GetNumberProperty(kPropertyOpacity, *style, &opacity)) ...
//   SetNumberProperty(kPropertyOpacity, writable_style,
//                     ClampNumberProperty(kPropertyOpacity, mixed));
//
// Writes compare first and copy a shared group only for a changed number (a NaN float always
// changes); the numbers kept in records of the paint group (132, 144, 270, 276, 277) take the
// style's own paint group before the comparison. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_NUMBER_PROPERTY_ACCESS_H_
#define ENGINE_ANIMATION_INTERPOLATION_NUMBER_PROPERTY_ACCESS_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

// The largest number the unbounded float properties (21, 139, 140, 178, 276) interpolate to,
// and the value a result at or above it becomes.
inline constexpr double kNumberPropertyUpperBound = 3.4e38;
inline constexpr double kNumberPropertyUpperValue = 3.4e38;

// True and the number in `out` when `property` holds one in `style`; false, `out` untouched,
// otherwise.
[[nodiscard]] bool GetNumberProperty(int32_t property, const runtime_base::ComputedStyle& style,
                                     double* out);

// `value` limited to what `property` accepts (integers rounded; others in float precision).
double ClampNumberProperty(int32_t property, double value);

// Writes `value` into `property` of `style`; false for ids it does not write.
bool SetNumberProperty(int32_t property, runtime_base::ComputedStyle* style, double value);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_NUMBER_PROPERTY_ACCESS_H_
