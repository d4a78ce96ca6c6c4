// What intersection measurements read of the layout tree: the rectangle of a root box and the
// containing-block chain of a target.

#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_geometry.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {

bool LayoutDomHooks::IntersectionRootRectOfBox(LayoutNode* box, runtime_base::SubpixelRect* rect) {
  if (box == nullptr || !box->IsBox()) return false;
  auto* node = static_cast<BoxLayoutNode*>(box);
  runtime_base::SubpixelRect border_box = AbsoluteBorderBox(*node);
  if (!node->ClipsOverflow()) {
    *rect = border_box;
    return true;
  }
  // What the box shows of its contents: inside its borders and paddings.
  *rect = runtime_base::SubpixelRect{{border_box.x() + node->BorderLeft() + node->PaddingLeft(),
                                      border_box.y() + node->BorderTop() + node->PaddingTop()},
                                     node->ContentSize()};
  return true;
}

bool LayoutDomHooks::IsInContainingBlockChainOf(LayoutNode* descendant, LayoutNode* ancestor) {
  if (descendant == nullptr || ancestor == nullptr) return false;
  const runtime_base::LayoutNodeBase* node = descendant;
  while (node != nullptr && node != ancestor) {
    const runtime_base::LayoutNodeBase* container = runtime_base::OutOfFlowContainerOf(*node);
    node = container != nullptr ? container : node->parent();
  }
  return node == ancestor;
}

}  // namespace engine
