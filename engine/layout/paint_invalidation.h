// The paint-invalidation walk over a layout tree: it visits the nodes that the paint marks lead
// to (a node marked itself, or one whose descendants are), skips clean subtrees, counts the nodes
// that asked for a repaint and clears every mark, so that the next walk sees only what changed
// since.
//
//   engine::PaintInvalidationCounts counts = engine::InvalidatePaintOfSubtree(*layout_view);
//   counts.repainted;   // nodes repainted for a style change, a layout or a scroll
//
// Main thread; run between layout and paint.

#ifndef ENGINE_LAYOUT_PAINT_INVALIDATION_H_
#define ENGINE_LAYOUT_PAINT_INVALIDATION_H_

#include <stdint.h>

namespace engine {

class LayoutNode;

struct PaintInvalidationCounts {
  // The nodes visited (those with a mark, or on the path to one).
  int32_t visited = 0;
  // The nodes that asked for a repaint of their own.
  int32_t repainted = 0;
  // Of those, the ones repainted whole for a reason (a style change, leaving the flow).
  int32_t repainted_whole = 0;
};

PaintInvalidationCounts InvalidatePaintOfSubtree(LayoutNode& root);

}  // namespace engine

#endif  // ENGINE_LAYOUT_PAINT_INVALIDATION_H_
