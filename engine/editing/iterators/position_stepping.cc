/*
 * Moves a position one place back or forward without keeping a cursor: each call works out the
 * neighbour from the anchor, its offset and the tree. Inside a node with children a step goes into
 * the adjacent child, in a text it crosses code units or a grapheme cluster, and at an edge it
 * goes out to the parent. At the edge of a node without a parent the position comes back
 * unchanged, so a caller that loops must check for that. The two distance functions combine a step
 * each way to find the cluster boundary around a position.
 */
#include "engine/editing/iterators/position_stepping.h"

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/grapheme_state_machines.h"
#include "engine/editing/positions/editing_node_offsets.h"

namespace engine {

namespace {

std::u16string TextOf(const Node* node) {
  const RefString& data = static_cast<const CharacterData*>(node)->data();
  std::u16string text(data.Length(), u'\0');
  for (uint32_t i = 0; i < data.Length(); ++i) text[i] = data[i];
  return text;
}

// Signed, because offsets may be negative and an empty text must give -1, not a huge value, in
// `TextLength(node) - 1`.
int32_t TextLength(const Node* node) { return static_cast<int32_t>(node->OffsetLength()); }

bool IsAfterKind(AnchorKind kind) {
  return kind == AnchorKind::After || kind == AnchorKind::AfterChildren;
}

}  // namespace

int32_t EditingOffsetOf(const Position& position) {
  if (position.IsNull()) return 0;
  if (IsAfterKind(position.Kind())) return position.AnchorNode()->MaxEditingOffset();
  return position.StoredOffset();
}

Position PositionBefore(const Position& position, PositionMoveType move_type) {
  if (position.IsNull()) return position;
  Node* node = position.AnchorNode();
  int32_t offset = EditingOffsetOf(position);
  if (offset > 0) {
    if (IsAtomicForEditing(node)) return Position(node, AnchorKind::Before);
    // The child before offset n has index n - 1: from (div, 2) the step goes to the end of child
    // 1.
    if (Node* child = node->ChildAt(static_cast<uint32_t>(offset - 1))) {
      return Position::EndOfNode(child);
    }
    // Offsets past the end of a text (a stale position) step by code units.
    bool in_text = node->IsTextNode() && offset <= TextLength(node);
    // A case that breaks falls to the single code unit step below; the move type matters in
    // childless anchors alone.
    switch (move_type) {
      case PositionMoveType::kCodeUnit:
        break;
      case PositionMoveType::kBackspace:
        if (offset == 1) return Position::Make(node, 0);
        if (in_text) return Position::Make(node, BackspaceOffsetBefore(TextOf(node), offset));
        break;
      case PositionMoveType::kGraphemeCluster:
        if (offset > 1 && in_text) {
          return Position::Make(node, GraphemeBoundaryBefore(TextOf(node), offset));
        }
        break;
    }
    return Position::Make(node, offset - 1);
  }
  Node* parent = DomParentOf(node);
  if (parent == nullptr) return position;
  if (IsAtomicForEditing(parent)) return Position(parent, AnchorKind::Before);
  // Stepping out lands before the node in its parent: from the start of child 2 to (parent, 2).
  return Position::Make(parent, IndexOfNode(node));
}

Position PositionAfter(const Position& position) {
  if (position.IsNull()) return position;
  Node* node = position.AnchorNode();
  int32_t offset = EditingOffsetOf(position);
  if (offset >= 0) {
    if (Node* child = node->ChildAt(static_cast<uint32_t>(offset))) {
      return Position::StartOfNode(child);
    }
  }
  // Reached with children when no child follows the offset. The place after the node is its index
  // plus one, so leaving child 2 gives offset 3 in the parent.
  if (node->hasChildren() || offset >= node->MaxEditingOffset()) {
    Node* parent = DomParentOf(node);
    if (parent == nullptr) return position;
    return Position::FromNodeAndOffset(parent, IndexOfNode(node) + 1);
  }
  if (node->IsTextNode() && offset >= 0 && offset < TextLength(node) - 1) {
    return Position::FromNodeAndOffset(node, GraphemeBoundaryAfter(TextOf(node), offset));
  }
  return Position::FromNodeAndOffset(node, offset + 1);
}

// Has no move type: inside a text it steps by grapheme clusters, and the parent and child links
// are those of the flat tree.
FlatPosition FlatPositionBefore(const FlatPosition& position) {
  if (position.IsNull()) return position;
  Node* node = position.AnchorNode();
  int32_t offset = IsAfterKind(position.Kind()) ? CaretMaxOffset(node) : position.StoredOffset();
  if (offset > 0) {
    if (IsAtomicForEditing(node)) return FlatPosition(node, AnchorKind::Before);
    if (Node* child = FlatTreeChildAt(node, static_cast<uint32_t>(offset - 1))) {
      if (IsAtomicForEditing(child)) return FlatPosition(child, AnchorKind::After);
      return FlatPosition::LastInNode(child);
    }
    if (offset > 1 && node->IsTextNode() && offset <= TextLength(node)) {
      return FlatPosition::Make(node, GraphemeBoundaryBefore(TextOf(node), offset));
    }
    return FlatPosition::Make(node, offset - 1);
  }
  Node* parent = FlatTreeParent(node);
  if (parent == nullptr) return position;
  if (IsAtomicForEditing(parent)) return FlatPosition(parent, AnchorKind::Before);
  return FlatPosition::Make(parent, static_cast<int32_t>(FlatTreeIndex(node)));
}

// Going forward and then back lands on the start of the cluster around the position. In a text of
// length 5 whose last cluster spans 3 to 5, offset 4 goes to 5, then to 3, and the distance is 1.
// The subtraction means something only while both positions share a container.
int32_t DistanceToLeftGraphemeBoundary(const Position& position) {
  Position start = PositionBefore(PositionAfter(position), PositionMoveType::kGraphemeCluster);
  return position.OffsetInContainer() - start.OffsetInContainer();
}

// The same trip in the other order finds the cluster's end: offset 4 goes back to 3, then forward
// to 5, again a distance of 1.
int32_t DistanceToRightGraphemeBoundary(const Position& position) {
  Position end = PositionAfter(PositionBefore(position, PositionMoveType::kGraphemeCluster));
  return end.OffsetInContainer() - position.OffsetInContainer();
}

}  // namespace engine
