// Colour and paint property access: the two colours of a colour property (the one for unvisited
// links and everything else, and the one for visited links) read and written by property id, and
// the paint properties set to a plain colour.
//
//   ColorFetch fetch = GetColorProperty(kPropertyBorderLeftColor, *style);
//   if (!fetch.invalid && !fetch.color.current_color) ... fetch.color.color ...
//   SetColorProperty(kPropertyBorderLeftColor, writable_style, 0xFF00FF00);
//
// Writes store a plain colour (the current-colour flag cleared) and compare first: an unchanged
// colour copies no group, except that the colours and paints kept in records of the paint group
// (131, 143, 177, 269, 271) take the style's own paint group before the comparison. Properties
// 143, 177 and 269 keep a single colour for both link states: only the unvisited write stores
// it, so a visited-link colour never shows on an ordinary style. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_COLOR_PROPERTY_ACCESS_H_
#define ENGINE_ANIMATION_INTERPOLATION_COLOR_PROPERTY_ACCESS_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_color.h"

namespace engine {

// A colour read: `invalid` when the property has no colour in the style (then the colour is 0
// with the current-colour flag set).
struct ColorFetch {
  bool invalid = true;
  runtime_base::PropertyColor color = runtime_base::PropertyColor::Current();

  static ColorFetch Invalid() { return ColorFetch{}; }
  static ColorFetch Of(runtime_base::PropertyColor color) { return ColorFetch{false, color}; }
};

// The unvisited and the visited colour of `property`.
ColorFetch GetColorProperty(int32_t property, const runtime_base::ComputedStyle& style);
ColorFetch GetVisitedColorProperty(int32_t property, const runtime_base::ComputedStyle& style);

// Write `color` (0xAARRGGBB, plain) as the unvisited or the visited colour; ids without a written
// colour change nothing.
void SetColorProperty(int32_t property, runtime_base::ComputedStyle* style, uint32_t color);
void SetVisitedColorProperty(int32_t property, runtime_base::ComputedStyle* style, uint32_t color);

// Sets both paints (unvisited and visited) of 131 (fill) or 271 (stroke) to the plain `color`;
// other ids change nothing.
void SetPaintColorProperty(int32_t property, runtime_base::ComputedStyle* style, uint32_t color);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_COLOR_PROPERTY_ACCESS_H_
