/*
 * Stores a place in the flat tree as an anchor node, an offset and a kind, and works out the
 * container and the offset within it only when asked. The factories store what they are given
 * without range checks; ContainerNode and OffsetInContainer resolve it, and the normalising and
 * range methods build on those two. A null anchor or a kind above 4 counts as invalid and resolves
 * to null and 0. The two conversion functions at the end translate between this form and DOM
 * positions by finding the child at the offset and locating it in the other tree.
 */
#include "engine/editing/positions/flat_position.h"

#include <algorithm>

#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/positions/element_kinds.h"

namespace engine {

namespace {

// Walks all flat-tree siblings on every call, so the cost grows with the number of children.
int32_t FlatChildCount(const Node* node) {
  int32_t count = 0;
  for (Node* child = FlatTreeFirstChild(node); child != nullptr;
       child = FlatTreeSibling(child, kFlatTreeNext)) {
    ++count;
  }
  return count;
}

// A shadow root has no place in the flat tree, where its content appears directly under the host,
// so positions in it are anchored on the host.
Node* HostOrSelf(Node* node) {
  if (node != nullptr && node->IsShadowRoot()) return node->ParentOrShadowHostNode();
  return node;
}

bool IsAtomicOrTable(const Node* node) {
  return IsAtomicForEditing(node) || DisplaysInsideTable(node);
}

}  // namespace

// The node must not be null.
int32_t FlatOffsetLength(const Node* node) {
  if (node->IsCharacterDataNode()) return static_cast<int32_t>(node->OffsetLength());
  return FlatChildCount(node);
}

// A null node always gets the Offset kind. With a real node the offset stays 0, which
// ToParentAnchored relies on to recognise the start kinds.
FlatPosition::FlatPosition(Node* node, AnchorKind kind)
    : anchor_(node), kind_(node != nullptr ? kind : AnchorKind::Offset) {}

// The offset is stored as given, even if out of range; OffsetInContainer clamps it when it is
// read.
FlatPosition FlatPosition::Make(Node* node, int32_t offset) {
  FlatPosition position;
  position.anchor_ = node;
  position.offset_ = offset;
  return position;
}

FlatPosition FlatPosition::WithKind(Node* node, int32_t offset, AnchorKind kind) {
  FlatPosition position = Make(node, offset);
  if (node != nullptr) position.kind_ = kind;
  return position;
}

// For the third flat child of a parent this gives offset 2, and AfterNodeInParent gives 3. A node
// without a flat parent yields a null position.
FlatPosition FlatPosition::BeforeNodeInParent(Node* node) {
  if (node == nullptr) return FlatPosition();
  return Make(FlatTreeParent(node), static_cast<int32_t>(FlatTreeIndex(node)));
}

FlatPosition FlatPosition::AfterNodeInParent(Node* node) {
  if (node == nullptr) return FlatPosition();
  return Make(FlatTreeParent(node), static_cast<int32_t>(FlatTreeIndex(node)) + 1);
}

FlatPosition FlatPosition::FirstInNode(Node* node) {
  if (node == nullptr) return FlatPosition();
  if (node->IsTextNode()) return Make(node, 0);
  return FlatPosition(node, AnchorKind::BeforeChildren);
}

FlatPosition FlatPosition::LastInNode(Node* node) {
  if (node == nullptr) return FlatPosition();
  if (node->IsTextNode()) return Make(node, FlatOffsetLength(node));
  return FlatPosition(node, AnchorKind::AfterChildren);
}

FlatPosition FlatPosition::EndOfNode(Node* node) {
  if (node == nullptr) return FlatPosition();
  // An atomic node's content is not entered, so its end is the place after it rather than one
  // inside.
  if (IsAtomicForEditing(node)) return FlatPosition(node, AnchorKind::After);
  return LastInNode(node);
}

bool FlatPosition::IsInvalid() const {
  return anchor_ == nullptr || static_cast<uint32_t>(kind_) > 4;
}

Node* FlatPosition::ContainerNode() const {
  if (IsInvalid()) return nullptr;
  // Before and After describe a place beside the anchor, so the container is its parent, which is
  // null when the anchor has none in the flat tree.
  if (kind_ == AnchorKind::Before || kind_ == AnchorKind::After) return FlatTreeParent(anchor_);
  return anchor_;
}

int32_t FlatPosition::OffsetInContainer() const {
  if (IsInvalid()) return 0;
  switch (kind_) {
    case AnchorKind::Offset:
      if (anchor_->IsCharacterDataNode()) {
        // In a text of length 5, a stored 9 reads as 5 and a stored -1 as 0.
        return std::clamp(offset_, 0, FlatOffsetLength(anchor_));
      }
      return std::clamp(offset_, 0, FlatChildCount(anchor_));
    case AnchorKind::Before:
      return static_cast<int32_t>(FlatTreeIndex(anchor_));
    case AnchorKind::After:
      return static_cast<int32_t>(FlatTreeIndex(anchor_)) + 1;
    case AnchorKind::BeforeChildren:
      return 0;
    case AnchorKind::AfterChildren:
      return FlatOffsetLength(anchor_);
  }
  return 0;
}

FlatPosition FlatPosition::ToOffsetInAnchor() const {
  if (IsNull()) return FlatPosition();
  return Make(ContainerNode(), OffsetInContainer());
}

FlatPosition FlatPosition::ToParentAnchored() const {
  if (IsInvalid()) return FlatPosition();
  // The start case: Before, BeforeChildren or a stored offset of 0. An atomic node or table at
  // flat index 2 becomes offset 2 in its parent; any other anchor, or one without a parent,
  // becomes offset 0 in itself.
  if (offset_ == 0 && kind_ != AnchorKind::After && kind_ != AnchorKind::AfterChildren) {
    if (FlatTreeParent(anchor_) != nullptr && IsAtomicOrTable(anchor_)) {
      return BeforeNodeInParent(anchor_);
    }
    return Make(anchor_, 0);
  }
  // The end case, for atomic nodes and tables only: with the anchor at flat index 2 the result is
  // offset 3 in its parent. Everything else falls through to the plain container and offset.
  if (!anchor_->IsCharacterDataNode() &&
      (kind_ == AnchorKind::After || kind_ == AnchorKind::AfterChildren ||
       offset_ == static_cast<int32_t>(anchor_->CountChildren())) &&
      IsAtomicOrTable(anchor_) && ContainerNode() != nullptr) {
    return AfterNodeInParent(anchor_);
  }
  return Make(ContainerNode(), OffsetInContainer());
}

// With two children, offset 1 gives the second child and offset 2 gives the node that follows the
// whole subtree.
Node* FlatPosition::RangeFirstNode() const {
  FlatPosition at = kind_ == AnchorKind::Offset ? *this : ToOffsetInAnchor();
  if (at.IsInvalid()) return nullptr;
  Node* anchor = at.anchor_;
  if (anchor->IsCharacterDataNode()) return anchor;
  // The sign is checked first because a negative offset would turn into a huge index in the
  // unsigned cast.
  if (at.offset_ >= 0) {
    if (Node* child = FlatTreeChildAt(anchor, static_cast<uint32_t>(at.offset_))) return child;
  }
  // Offset 0 without a child means the anchor is empty, so the range starts with the anchor
  // itself.
  if (at.offset_ == 0) return anchor;
  return FlatTreeNextSkippingChildren(anchor);
}

// Differs from RangeFirstNode for character data and empty containers: both count as inside the
// range, so the result is the node after them. Null means nothing follows.
Node* FlatPosition::RangePastLastNode() const {
  FlatPosition at = kind_ == AnchorKind::Offset ? *this : ToOffsetInAnchor();
  if (at.IsInvalid()) return nullptr;
  Node* anchor = at.anchor_;
  if (anchor->IsCharacterDataNode()) return FlatTreeNextSkippingChildren(anchor);
  if (at.offset_ >= 0) {
    if (Node* child = FlatTreeChildAt(anchor, static_cast<uint32_t>(at.offset_))) return child;
  }
  return FlatTreeNextSkippingChildren(anchor);
}

Node* FlatPosition::RangeLastNode() const {
  if (IsInvalid()) return nullptr;
  if (Node* past = RangePastLastNode()) {
    // Steps back once in tree order from the node past the end: to the deepest last descendant of
    // its previous sibling, or to its parent if it has none.
    Node* previous = FlatTreeSibling(past, kFlatTreePrevious);
    if (previous == nullptr) return FlatTreeParent(past);
    for (Node* last = FlatTreeLastChild(previous); last != nullptr;
         last = FlatTreeLastChild(previous)) {
      previous = last;
    }
    return previous;
  }
  // Nothing follows the range, so its last node is the deepest last descendant of the container,
  // or the container itself when it has no children.
  Node* container = ContainerNode();
  if (container == nullptr) return nullptr;
  Node* deepest = container;
  for (Node* last = FlatTreeLastChild(deepest); last != nullptr;
       last = FlatTreeLastChild(deepest)) {
    deepest = last;
  }
  return deepest;
}

// Compares stored fields, not resolved places: BeforeChildren on a node differs from offset 0 in
// it. Null positions are equal to each other, and offsets matter only for the Offset kind.
bool FlatPosition::Equals(const FlatPosition& a, const FlatPosition& b) {
  if (a.anchor_ == nullptr || b.anchor_ == nullptr) return a.anchor_ == b.anchor_;
  if (a.anchor_ != b.anchor_ || a.kind_ != b.kind_) return false;
  return a.kind_ != AnchorKind::Offset || a.offset_ == b.offset_;
}

FlatPosition ToFlatPosition(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return FlatPosition();
  if (position.Kind() != AnchorKind::Offset) {
    if (static_cast<uint32_t>(position.Kind()) > 4) return FlatPosition();
    return FlatPosition(HostOrSelf(anchor), position.Kind());
  }
  if (anchor->IsCharacterDataNode()) {
    return FlatPosition::Make(anchor, position.OffsetInContainer());
  }
  int32_t k = position.OffsetInContainer();
  Node* child = anchor->ChildAt(static_cast<uint32_t>(k));
  if (child == nullptr) return FlatPosition(HostOrSelf(anchor), AnchorKind::AfterChildren);
  // Distribution has to be current before the slot test and the flat-tree lookups below, since
  // they depend on where the child is slotted.
  child->UpdateDistribution();
  if (child->IsActiveSlotOrInsertionPoint()) return FlatPosition::Make(HostOrSelf(anchor), k);
  // The position follows the child to its flat parent: a host's child slotted as the second node
  // of a slot becomes offset 1 in that slot.
  if (Node* parent = FlatTreeParent(child)) {
    return FlatPosition::Make(parent, static_cast<int32_t>(FlatTreeIndex(child)));
  }
  // The child has no flat parent, as when it is not slotted, so the end of the anchor stands in
  // for its place.
  return FlatPosition(HostOrSelf(anchor), AnchorKind::AfterChildren);
}

Position DomTreePositionOf(const FlatPosition& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr || static_cast<uint32_t>(position.Kind()) > 4) return Position();
  if (position.Kind() != AnchorKind::Offset) return Position(anchor, position.Kind());
  if (anchor->IsCharacterDataNode()) return Position::Make(anchor, position.StoredOffset());
  Node* child = position.StoredOffset() >= 0
                    ? FlatTreeChildAt(anchor, static_cast<uint32_t>(position.StoredOffset()))
                    : nullptr;
  if (child != nullptr) {
    // Uses the child's own DOM parent and index, so a slotted node leads back to its place among
    // the host's children rather than to the slot.
    return Position::Make(DomParentOf(child), IndexOfNode(child));
  }
  // No child at offset 0 means the anchor is empty in the flat tree; other offsets without a child
  // become its end.
  return Position(anchor, position.StoredOffset() == 0 ? AnchorKind::BeforeChildren
                                                       : AnchorKind::AfterChildren);
}

}  // namespace engine
