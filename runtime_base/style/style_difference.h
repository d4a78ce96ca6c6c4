// The visual difference between two computed styles, as one word: what a style change asks of
// layout and paint. Layout nodes read it when their style is replaced, so that a change that only
// repaints (a colour, a shadow, an outline, a background) does not lay the page out again.
//
//   uint32_t d = runtime_base::VisualStyleDifference(old_style, *new_style);
//   if (runtime_base::StyleDifferenceNeedsFullLayout(d)) ...   // relayout
//   else if (runtime_base::StyleDifferenceNeedsOverflowRecalc(d)) ...   // overflow, no layout
//   else if (runtime_base::StyleDifferenceNeedsPaintInvalidation(d)) ...   // repaint only
//
// The answer errs towards more work: a value this code does not know to be paint-only counts
// as a layout change. Main thread.

#ifndef RUNTIME_BASE_STYLE_STYLE_DIFFERENCE_H_
#define RUNTIME_BASE_STYLE_STYLE_DIFFERENCE_H_

#include <stdint.h>

namespace runtime_base {

class ComputedStyle;

// Bits 0-1: the paint invalidation asked for (1: repaint the box; 2: repaint it and what it
// holds). Bits 2-3: the layout asked for (1: only the positioned box moves; 2: full layout).
// Bit 4: what the box paints beyond its border box (its shadows, its outline's reach, its border
// image's outsets) changed, so its overflow is worked out again without a layout. Bit 6: the
// transform changed. All clear: the styles render alike.
constexpr uint32_t kStyleDifferenceRepaint = 1u;
constexpr uint32_t kStyleDifferenceRepaintSubtree = 2u;
constexpr uint32_t kStyleDifferencePositionedMovement = 1u << 2;
constexpr uint32_t kStyleDifferenceFullLayout = 2u << 2;
constexpr uint32_t kStyleDifferenceOverflowChanged = 1u << 4;
constexpr uint32_t kStyleDifferenceTransformChanged = 1u << 6;
// What a new style with nothing to compare against asks for.
constexpr uint32_t kStyleDifferenceEverything =
    kStyleDifferenceRepaintSubtree | kStyleDifferenceFullLayout;

// The difference between `old_style` (null: none) and `new_style`.
uint32_t VisualStyleDifference(const ComputedStyle* old_style, const ComputedStyle& new_style);

inline bool StyleDifferenceNeedsFullLayout(uint32_t difference) {
  return ((difference >> 2) & 3u) == 2u;
}
inline bool StyleDifferenceNeedsPositionedMovementOnly(uint32_t difference) {
  return ((difference >> 2) & 3u) == 1u;
}
inline bool StyleDifferenceNeedsLayout(uint32_t difference) {
  return ((difference >> 2) & 3u) != 0;
}
inline bool StyleDifferenceNeedsOverflowRecalc(uint32_t difference) {
  return (difference & kStyleDifferenceOverflowChanged) != 0;
}
inline bool StyleDifferenceNeedsPaintInvalidation(uint32_t difference) {
  return (difference & 3u) != 0;
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_DIFFERENCE_H_
