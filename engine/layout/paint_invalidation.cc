// The paint-invalidation walk: down the marked paths only, clearing the marks behind it.

#include "engine/layout/paint_invalidation.h"

#include "engine/layout/layout_node.h"

namespace engine {

PaintInvalidationCounts InvalidatePaintOfSubtree(LayoutNode& root) {
  PaintInvalidationCounts counts;
  LayoutNode* node = &root;
  while (node != nullptr) {
    if (!node->HasPaintMarks()) {
      // Nothing below a clean node needs a repaint.
      node = static_cast<LayoutNode*>(node->NextInPreOrderAfterChildren(&root));
      continue;
    }
    ++counts.visited;
    const bool whole = node->full_paint_invalidation_reason() != 0;
    if (whole || node->may_need_paint_invalidation() || node->geometry_changed_for_paint()) {
      ++counts.repainted;
      if (whole) ++counts.repainted_whole;
    }
    const bool descend = node->descendant_needs_paint_check();
    node->ClearPaintMarks();
    node = static_cast<LayoutNode*>(descend ? node->NextInPreOrder(&root)
                                            : node->NextInPreOrderAfterChildren(&root));
  }
  return counts;
}

}  // namespace engine
