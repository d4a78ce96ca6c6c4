// Two operations on layout lengths that the layout and frame code share: dividing a length into
// a whole number of equal parts, and the largest rectangle that layout arithmetic can hold
// without overflowing (the rectangle that stands for "no limit", as an unclipped clip).
//
//   SubpixelLength half = engine::DivideSubpixelLength(gap, 2);
//   SubpixelRect everything = engine::LargeSubpixelRect();
//
// Both are pure; any thread.

#ifndef ENGINE_LAYOUT_SUBPIXEL_DIVISION_H_
#define ENGINE_LAYOUT_SUBPIXEL_DIVISION_H_

#include <stdint.h>

#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

// `length` divided by `parts` whole pixels' worth (the count saturating at 2^25 either way), the
// quotient truncated toward zero and saturated to the 32-bit range. Dividing by 0 has no finite
// answer: it gives the largest length of the dividend's sign (0 for 0) rather than failing.
SubpixelLength DivideSubpixelLength(SubpixelLength length, int32_t parts);

// The rectangle whose origin sits at half the smallest raw length (rounded toward the centre)
// and whose width and height are the largest raw length less half a pixel: its edges can be
// moved by half a pixel and its centre computed without overflowing. Made once, copied out.
SubpixelRect LargeSubpixelRect();

}  // namespace engine

#endif  // ENGINE_LAYOUT_SUBPIXEL_DIVISION_H_
