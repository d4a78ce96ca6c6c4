/*
 * Builds places in the node tree, rewrites them between anchor forms and answers questions about
 * their surroundings. A position stores just an anchor, an offset and a kind; containers, indexes
 * and neighbours are worked out from the live tree at the call, so results change when the tree
 * does. ContainerNode and OffsetInContainer carry most of the conversion, and ToOffsetInAnchor,
 * ToParentAnchored and the range queries build on them. Ordering is handed to ComparePositions,
 * while UpdatePositionForNodeRemoval has to run before the node leaves its parent.
 */
#include "engine/editing/positions/position.h"

#include <algorithm>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"

namespace engine {

namespace {

int32_t LengthOf(const Node* node) { return static_cast<int32_t>(node->OffsetLength()); }

bool IsAtomicOrTable(const Node* node) {
  return IsAtomicForEditing(node) || DisplaysInsideTable(node);
}

}  // namespace

Node* DomParentOf(const Node* node) {
  return node != nullptr ? static_cast<Node*>(node->parentNode()) : nullptr;
}

// Walks back through the siblings, so the cost grows with the index. `node` is dereferenced at
// once, so callers rule out null first.
int32_t IndexOfNode(const Node* node) {
  int32_t index = 0;
  for (const Node* sibling = node->previousSibling(); sibling != nullptr;
       sibling = sibling->previousSibling()) {
    ++index;
  }
  return index;
}

bool IsAtomicNode(const Node* node) {
  return node != nullptr && (!node->hasChildren() || IsAtomicForEditing(node));
}

Position MakePositionWithKind(Node* node, int32_t offset, AnchorKind kind) {
  // Only a null node has its kind replaced. With a real node an out-of-range kind is kept, which
  // is why the methods below still check for one.
  if (node == nullptr) return Position(nullptr, offset, AnchorKind::Offset);
  return Position(node, offset, kind);
}

Position::Position(Node* node, AnchorKind kind)
    : anchor_(node), offset_(0), kind_(node != nullptr ? kind : AnchorKind::Offset) {}

Position Position::FromNodeAndOffset(Node* node, int32_t offset) {
  if (node == nullptr || node->IsTextNode()) return Position(node, offset, AnchorKind::Offset);
  if (IsAtomicForEditing(node)) {
    // For an atomic node the offset only picks a side: 0 gives Before, 1 or 3 both give After. The
    // stored offset becomes 0.
    return Position(node, offset != 0 ? AnchorKind::After : AnchorKind::Before);
  }
  return Position(node, offset, AnchorKind::Offset);
}

Position Position::Make(Node* node, int32_t offset) {
  return Position(node, offset, AnchorKind::Offset);
}

Position Position::BeforeNodeInParent(Node* node) {
  if (node == nullptr) return Position();
  // The index is fixed at this moment: for a node at index 2 this gives (parent, 2), and
  // AfterNodeInParent gives (parent, 3). Later changes among the earlier siblings do not update
  // it.
  return Position(DomParentOf(node), IndexOfNode(node), AnchorKind::Offset);
}

Position Position::AfterNodeInParent(Node* node) {
  if (node == nullptr) return Position();
  return Position(DomParentOf(node), IndexOfNode(node) + 1, AnchorKind::Offset);
}

Position Position::FirstInNode(Node* node) {
  if (node == nullptr) return Position();
  if (node->IsTextNode()) return Position(node, 0, AnchorKind::Offset);
  return Position(node, AnchorKind::BeforeChildren);
}

Position Position::LastInNode(Node* node) {
  if (node == nullptr) return Position();
  if (node->IsTextNode()) return Position(node, LengthOf(node), AnchorKind::Offset);
  return Position(node, AnchorKind::AfterChildren);
}

Position Position::StartOfNode(Node* node) {
  if (node == nullptr) return Position();
  if (IsAtomicForEditing(node)) return Position(node, AnchorKind::Before);
  return FirstInNode(node);
}

Position Position::EndOfNode(Node* node) {
  if (node == nullptr) return Position();
  if (IsAtomicForEditing(node)) return Position(node, AnchorKind::After);
  return LastInNode(node);
}

// The unsigned cast turns a negative raw kind into a large number, so one comparison rejects
// values on both sides of 0 to 4.
bool Position::IsInvalid() const { return anchor_ == nullptr || static_cast<uint32_t>(kind_) > 4; }

Node* Position::ContainerNode() const {
  if (IsInvalid()) return nullptr;
  switch (kind_) {
    case AnchorKind::Before:
    case AnchorKind::After:
      // A parentless anchor gives a null container here although the position itself is not null,
      // so IsNull() does not replace a check of the container.
      return DomParentOf(anchor_);
    default:
      return anchor_;
  }
}

int32_t Position::OffsetInContainer() const {
  if (IsInvalid()) return 0;
  switch (kind_) {
    case AnchorKind::Offset: {
      // Character data counts characters: with length 5, a stored 9 reads as 5 and a stored -2 as
      // 0.
      if (anchor_->IsCharacterDataNode()) return std::clamp(offset_, 0, LengthOf(anchor_));
      if (!anchor_->IsContainerNode() || offset_ <= 0) return 0;
      // Counting the children stops at the offset, so a huge offset costs no more than the list.
      int32_t count = 0;
      for (Node* child = anchor_->firstChild(); child != nullptr && count < offset_;
           child = child->nextSibling()) {
        ++count;
      }
      return count;
    }
    case AnchorKind::Before:
      // The index is relative to the anchor's parent, matching what ContainerNode returns for the
      // same kinds.
      return IndexOfNode(anchor_);
    case AnchorKind::After:
      return IndexOfNode(anchor_) + 1;
    case AnchorKind::BeforeChildren:
      return 0;
    case AnchorKind::AfterChildren:
      return LengthOf(anchor_);
  }
  return 0;
}

Position Position::ToOffsetInAnchor() const {
  if (IsNull()) return Position();
  // An invalid kind on a real anchor also ends as a null position, since both calls return their
  // empty values for it.
  return Position(ContainerNode(), OffsetInContainer(), AnchorKind::Offset);
}

Position Position::ToParentAnchored() const {
  if (IsInvalid()) return Position();
  // Before and BeforeChildren normally store 0 and so take this branch too. For an anchor that is
  // neither atomic nor a table, Before therefore becomes (anchor, 0), a place inside the anchor.
  if (offset_ == 0 && kind_ != AnchorKind::After && kind_ != AnchorKind::AfterChildren) {
    if (DomParentOf(anchor_) != nullptr && IsAtomicOrTable(anchor_)) {
      return BeforeNodeInParent(anchor_);
    }
    return Position(anchor_, 0, AnchorKind::Offset);
  }
  // Character data is left out because its offset counts characters, not children. A table with 3
  // children at offset 3 goes after the table in its parent; at offset 2 it falls through and
  // stays (table, 2).
  if (!anchor_->IsCharacterDataNode() &&
      (kind_ == AnchorKind::After || kind_ == AnchorKind::AfterChildren ||
       offset_ == static_cast<int32_t>(anchor_->CountChildren())) &&
      IsAtomicOrTable(anchor_) && ContainerNode() != nullptr) {
    return AfterNodeInParent(anchor_);
  }
  return Position(ContainerNode(), OffsetInContainer(), AnchorKind::Offset);
}

Node* Position::NodeBefore() const {
  if (IsInvalid()) return nullptr;
  switch (kind_) {
    case AnchorKind::Offset:
      // Offsets of 0 or less are turned away before the cast, as offset_ - 1 would wrap to a huge
      // unsigned index. Offset 2 names the child at index 1.
      if (offset_ <= 0 || !anchor_->IsContainerNode()) return nullptr;
      return anchor_->ChildAt(static_cast<uint32_t>(offset_ - 1));
    case AnchorKind::Before:
      return anchor_->previousSibling();
    case AnchorKind::After:
      return anchor_;
    case AnchorKind::BeforeChildren:
      return nullptr;
    case AnchorKind::AfterChildren:
      return anchor_->lastChild();
  }
  return nullptr;
}

Node* Position::NodeAfter() const {
  if (IsInvalid()) return nullptr;
  switch (kind_) {
    case AnchorKind::Offset:
      if (offset_ < 0 || !anchor_->IsContainerNode()) return nullptr;
      return anchor_->ChildAt(static_cast<uint32_t>(offset_));
    case AnchorKind::Before:
      return anchor_;
    case AnchorKind::After:
      return anchor_->nextSibling();
    case AnchorKind::BeforeChildren:
      return anchor_->firstChild();
    case AnchorKind::AfterChildren:
      return nullptr;
  }
  return nullptr;
}

Node* Position::RangeFirstNode() const {
  // Offset positions are used as stored, without clamping. The other kinds are first rewritten to
  // container and offset, so the code below handles one form.
  Position at = kind_ == AnchorKind::Offset ? *this : ToOffsetInAnchor();
  Node* anchor = at.anchor_;
  if (anchor == nullptr || static_cast<uint32_t>(at.kind_) > 4) return nullptr;
  if (anchor->IsCharacterDataNode()) return anchor;
  if (at.offset_ >= 0) {
    if (Node* child = anchor->ChildAt(static_cast<uint32_t>(at.offset_))) return child;
  }
  // With no child at offset 0 the anchor is empty and is itself the first node visited. A larger
  // offset without a child lies past the content, so the walk starts after the subtree.
  if (at.offset_ == 0) return anchor;
  return TreeTraversal::NextSkippingChildrenInScope(anchor);
}

Node* Position::RangePastLastNode() const {
  Position at = kind_ == AnchorKind::Offset ? *this : ToOffsetInAnchor();
  Node* anchor = at.anchor_;
  if (anchor == nullptr || static_cast<uint32_t>(at.kind_) > 4) return nullptr;
  if (anchor->IsCharacterDataNode()) return TreeTraversal::NextSkippingChildrenInScope(anchor);
  if (at.offset_ >= 0) {
    if (Node* child = anchor->ChildAt(static_cast<uint32_t>(at.offset_))) return child;
  }
  // Unlike RangeFirstNode, an empty anchor at offset 0 is stepped over here. A range that starts
  // and ends at that place thus visits the empty element once: it is the first node, and its
  // successor is the bound.
  return TreeTraversal::NextSkippingChildrenInScope(anchor);
}

bool Position::AtFirstEditingPosition() const {
  if (IsNull()) return true;
  switch (kind_) {
    case AnchorKind::Offset:
      return offset_ == 0;
    case AnchorKind::Before:
    case AnchorKind::BeforeChildren:
      return true;
    case AnchorKind::After:
    case AnchorKind::AfterChildren:
      // An after-type place is also the first one when the node offers no editing offset beyond 0.
      return anchor_->MaxEditingOffset() == 0;
  }
  return false;
}

bool Position::AtLastEditingPosition() const {
  if (IsNull()) return true;
  if (kind_ == AnchorKind::After || kind_ == AnchorKind::AfterChildren) return true;
  if (static_cast<uint32_t>(kind_) > 4) return false;
  // Before and BeforeChildren get here with offset 0, so they count as last just when the maximum
  // editing offset is 0.
  return offset_ >= anchor_->MaxEditingOffset();
}

bool Position::IsConnected() const { return anchor_ != nullptr && anchor_->IsConnected(); }

Element* Position::ElementOrParentElement() const {
  if (anchor_ == nullptr) return nullptr;
  if (anchor_->IsElementNode()) return static_cast<Element*>(anchor_);
  Node* parent = DomParentOf(anchor_);
  return parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
}

int32_t Position::CompareTo(const Position& other) const { return ComparePositions(*this, other); }

bool Position::Equals(const Position& a, const Position& b) {
  // Two null positions are equal whatever their offsets; a null and a non-null one differ.
  if (a.anchor_ == nullptr || b.anchor_ == nullptr) return a.anchor_ == b.anchor_;
  if (a.anchor_ != b.anchor_ || a.kind_ != b.kind_) return false;
  // Equality compares the form, not the place: Before an image at index 2 and offset 2 in its
  // parent are unequal, though both resolve to the same container and offset.
  return a.kind_ != AnchorKind::Offset || a.offset_ == b.offset_;
}

Position UpdatePositionForNodeRemoval(const Position& position, Node* node) {
  if (position.IsNull() || node == nullptr) return position;
  Node* anchor = position.AnchorNode();
  // The test includes `node` itself and looks through shadow hosts, so an anchor in a shadow tree
  // below `node` counts as inside.
  bool inside = node->IsShadowIncludingInclusiveAncestorOf(anchor);
  switch (position.Kind()) {
    case AnchorKind::Offset:
      // Only offsets past the node shift. With the node at index 1, offset 4 in its parent becomes
      // 3, while offset 1 lies before the node and stays.
      if (position.ContainerNode() == DomParentOf(node) && DomParentOf(node) != nullptr &&
          position.StoredOffset() > IndexOfNode(node)) {
        return Position::Make(anchor, position.StoredOffset() - 1);
      }
      if (inside) return Position::BeforeNodeInParent(node);
      return position;
    case AnchorKind::Before:
    case AnchorKind::BeforeChildren:
      return inside ? Position::BeforeNodeInParent(node) : position;
    case AnchorKind::After:
    case AnchorKind::AfterChildren:
      return inside ? Position::AfterNodeInParent(node) : position;
  }
  return position;
}

std::ostream& operator<<(std::ostream& stream, const Position& position) {
  if (position.IsNull()) return stream << "null";
  position.AnchorNode()->PrintToStream(stream);
  // The kind is printed as its number, so a place after an image ends in "@0/2".
  return stream << "@" << position.StoredOffset() << "/" << static_cast<int32_t>(position.Kind());
}

}  // namespace engine
