/*
 * Rules out list markers and embedded frames by kind, then lets CanHaveChildren decide for the
 * other nodes.
 */
#include "engine/layout/generated_content_allowance.h"

#include "engine/layout/layout_node.h"

namespace engine {

bool LayoutAllowsGeneratedContent(const LayoutNode& node) {
  if (node.IsOfKind(kLayoutKindListMarker) || node.IsOfKind(kLayoutKindEmbeddedFrame)) {
    return false;
  }
  return node.CanHaveChildren();
}

}  // namespace engine
