// Flat-tree navigation: the node tree as it is composed for rendering, where a shadow host shows
// its shadow tree in place of its children. Style, layout, event paths, focus and editing walk it.
// Nothing is stored: every answer is computed from the node tree, and nothing allocates.
//
//   for (engine::Node* child = engine::FlatTreeFirstChild(parent); child != nullptr;
//        child = engine::FlatTreeSibling(child, engine::kFlatTreeNext)) ...
//   engine::Node* parent = engine::FlatTreeParent(node);     // a shadow root's child: the host
//
// A pseudo-element's flat-tree parent is its element; a shadow root has none, and the children of
// a shadow root have its host.
//
// A host shows the children of its shown shadow root (its first root, or through the younger
// links of legacy roots the youngest) in place of its own, even when that root has none. Slots in
// open and closed shadow trees and active insertion points in built-in and legacy ones never
// appear: each stands for its distributed nodes (a slot's assigned nodes, nested slots flattened,
// else its fallback text and elements), and one with none contributes nothing. A child of a host
// whose shown root is open or closed that no slot takes, and fallback content of a slot that has
// assigned nodes, are outside the flat tree (no parent, no siblings).
//
// Main thread only (the thread of the tree).

#ifndef ENGINE_DOM_SHADOW_FLAT_TREE_H_
#define ENGINE_DOM_SHADOW_FLAT_TREE_H_

#include <stdint.h>

namespace engine {

class Element;
class ElementShadow;
class Node;

enum FlatTreeDirection : int32_t {
  kFlatTreeNext = 0,
  kFlatTreePrevious = 1,
};

// The flat-tree parent, or null. `insertion_point`, when given and still null, receives the first
// insertion point passed on the way.
Node* FlatTreeParent(const Node* node, Element** insertion_point);
// The same without an out slot, so that the function can be passed as a value.
Node* FlatTreeParent(const Node* node);
// The parent, or a shadow root's child's host; null for a shadow root or a parentless node.
Node* FlatTreeParentOrHost(const Node* node);
Node* FlatTreeFirstChild(const Node* node);
Node* FlatTreeLastChild(const Node* node);
Node* FlatTreeSibling(const Node* node, FlatTreeDirection direction);
// The first node at or beyond `node` (reached through ordinary siblings, may be null) that takes
// part in the flat tree at that level.
Node* FlatTreeResolveSibling(Node* node, FlatTreeDirection direction);
// The child at `index`, or null when the children run out.
Node* FlatTreeChildAt(const Node* node, uint32_t index);
// The number of flat-tree siblings before the node.
uint32_t FlatTreeIndex(const Node* node);
// The next sibling of the nearest flat-tree ancestor that has one.
Node* FlatTreeNextAncestorSibling(const Node* node);
Node* FlatTreeNextSkippingChildren(const Node* node);
// The post-order predecessor, not going above `stop`.
Node* FlatTreePreviousPostOrder(const Node* node, const Node* stop);
// Whether `ancestor` is a proper flat-tree ancestor of `node` (both connected or both not).
bool IsFlatTreeDescendantOf(const Node* node, const Node* ancestor);
// The slot a node is finally shown in, and the insertion point it is finally distributed to.
Element* AssignedSlotOf(const Node* node);
Element* FinalInsertionPoint(const Node* node);
// Whether an insertion-point element takes part in distribution: inside a built-in or legacy
// shadow tree and below no other insertion point.
bool IsActiveInsertionPoint(const Element* element);
// The shadow record of the legacy distribution `node` takes part in: for a child of an older
// legacy root shown at an insertion point, or of an active insertion point, the record of the
// host of the node's tree; for a child of a host, the host's; null otherwise (and for a shadow
// root or a node without a parent).
ElementShadow* LegacyDistributionShadowOf(const Node* node);
// The insertion point that finally shows `node` (fallback content is shown by its own point),
// or null.
Element* LegacyInsertionPointOf(const Node* node);
// The parent in the legacy tree: the node-tree parent, a shadow root's host for its children,
// null for a shadow root and for the children of a legacy root that younger roots hide.
Node* LegacyTreeParent(const Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_FLAT_TREE_H_
