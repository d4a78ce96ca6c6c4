// ResolveDirectionAwareProperty: the physical property that a flow-relative one (a block or
// inline side, an inline or block size) means under a style's direction and writing mode, so
// that reading a flow-relative property from a computed style reads the physical one.
//
//   int32_t id = ResolveDirectionAwareProperty(kPropertyWebkitMarginStart, kDirectionRtl,
//                                              kHorizontalWritingMode);   // kPropertyMarginRight
//
// Sides come from the four-sided longhand lists (border colour, style and width, margin and
// padding, each top, right, bottom, left) and from SideShorthandList, the four per-side border
// shorthands in the same order. Pure functions over constant tables; any thread.

#ifndef ENGINE_CSS_COMPUTED_DIRECTION_AWARE_PROPERTY_H_
#define ENGINE_CSS_COMPUTED_DIRECTION_AWARE_PROPERTY_H_

#include <stdint.h>

#include "engine/css/properties/style_tables.h"

namespace engine {

// Directions: 1 is right to left, any other value left to right.
inline constexpr uint32_t kDirectionLtr = 0;
inline constexpr uint32_t kDirectionRtl = 1;

// The per-side border shorthands top, right, bottom, left, listed under the border shorthand.
LonghandList SideShorthandList();

// The physical id of a flow-relative property `id`, or `id` itself when it is not one. Writing
// mode 0 is horizontal; 2 is vertical with the block start on the left; every other value is
// vertical with the block start on the right.
int32_t ResolveDirectionAwareProperty(int32_t id, uint32_t direction, uint32_t writing_mode);

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_DIRECTION_AWARE_PROPERTY_H_
