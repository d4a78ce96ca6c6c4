// UniteEnclosingIntRect and TextBoundsOfRange: the bounding box of the text a range covers, as
// the union of the whole-pixel rectangles enclosing each of its text quads, in document
// coordinates; and that box in 1/64 pixel units, as markers and find in page keep it.
//
//   gfx2d::IntRect box = engine::TextBoundsOfRange(match);           // whole pixels
//   engine::IntRect stored = engine::IntRectInSubpixels(box);          // v * 64, saturating
//
// The range's quads are read as the range's geometry reads them (style and layout brought up to
// date). Main thread.

#ifndef ENGINE_EDITING_ITERATORS_RANGE_TEXT_BOUNDS_H_
#define ENGINE_EDITING_ITERATORS_RANGE_TEXT_BOUNDS_H_

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class Range;

// Unites `united` with the smallest whole-pixel rectangle enclosing `rect` (an empty `united`
// takes it as it is; an empty `rect` changes nothing).
void UniteEnclosingIntRect(IntRect* united, const FloatRect& rect);

// The united enclosing rectangles of `range`'s text quads; empty when it covers no text.
IntRect TextBoundsOfRange(Range* range);

// Each member times 64, saturating at the 32-bit limits for 2^25 and more or below -2^25.
IntRect IntRectInSubpixels(const IntRect& rect);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_RANGE_TEXT_BOUNDS_H_
