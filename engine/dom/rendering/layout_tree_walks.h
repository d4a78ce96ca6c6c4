// The layout-tree walks: the node order in which boxes are generated. They follow the flat tree,
// place an element's before and after pseudo-elements around its children, look through
// contents-display elements (which make no box; their children take their place) and skip the
// boxes of elements in the top layer at their normal place. Plain reads of the node tree: no
// allocation, no changes.
//
//   engine::LayoutNode* parent = engine::LayoutTreeParentLayoutNode(element);
//   int32_t limit = engine::kLayoutSiblingVisitLimit;
//   engine::LayoutNode* before = engine::LayoutTreeNextSiblingLayoutNode(element, &limit);
//
// Main thread.

#ifndef ENGINE_DOM_RENDERING_LAYOUT_TREE_WALKS_H_
#define ENGINE_DOM_RENDERING_LAYOUT_TREE_WALKS_H_

#include <stdint.h>

namespace engine {

class Element;
class LayoutNode;
class Node;

// The visit limit the layout-tree builder passes to the sibling searches.
inline constexpr int32_t kLayoutSiblingVisitLimit = 50;

// Whether `node` is an element without a layout node whose kept style has display contents.
bool IsContentsDisplayElement(const Node* node);
// Whether `node` is an element in the top layer.
bool IsInTopLayer(const Node* node);

// Parents: the pseudo-element's element or the flat-tree parent; the nearest such parent that
// is not a contents-display element; and its layout node (for the document, its layout view).
Node* LayoutTreeParent(const Node* node, Element** insertion_point = nullptr);
Node* LayoutTreeLayoutParent(const Node* node, Element** insertion_point = nullptr);
LayoutNode* LayoutTreeParentLayoutNode(const Node* node);

// Children and siblings in box order.
Node* LayoutTreeFirstChild(const Node* node);
Node* LayoutTreeNextSibling(const Node* node);
Node* LayoutTreePreviousSibling(const Node* node);
Node* LayoutTreePseudoAwareFirstChild(const Node* node);
Node* LayoutTreePseudoAwareLastChild(const Node* node);
Node* LayoutTreePseudoAwareNextSibling(const Node* node);
Node* LayoutTreePseudoAwarePreviousSibling(const Node* node);

// Pre-order walks within `stop`'s subtree.
Node* LayoutTreeNext(const Node* node, const Node* stop);
Node* LayoutTreePrevious(const Node* node, const Node* stop);
Node* LayoutTreeNextAncestorSibling(const Node* node, const Node* stop);

// The next (previous) sibling that makes a box, looking into contents-display elements and out
// of them. `limit` counts the nodes visited down; it is -1 when the search ran out.
Node* LayoutTreeNextLayoutSibling(const Node* node, int32_t* limit);
Node* LayoutTreePreviousLayoutSibling(const Node* node, int32_t* limit);
// The layout node of the next (previous) such sibling that has one, skipping top-layer boxes.
LayoutNode* LayoutTreeNextSiblingLayoutNode(const Node* node, int32_t* limit);
LayoutNode* LayoutTreePreviousSiblingLayoutNode(const Node* node);
// The layout node of the first element after `element` in its document's top layer that has
// one; null when `element` is not in the top layer or none after it has a box.
LayoutNode* NextTopLayerLayoutNode(const Element* element);

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_LAYOUT_TREE_WALKS_H_
