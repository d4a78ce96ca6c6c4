// Position: a place in the node tree for editing (a caret, a selection end, the bounds of a text
// walk, a place a command inserts at). Unlike a boundary point it may be anchored at a node
// instead of inside its container, so the place before or after an image or a form control is
// named without knowing its index. A plain value, copied freely; it owns nothing and holds the
// anchor node by pointer, so it lives only as long as the tree does not drop that node (on the
// stack, or updated through UpdatePositionForNodeRemoval).
//
//   engine::Position p = engine::Position::FromNodeAndOffset(image, 1);   // after the image
//   engine::Node* container = p.ContainerNode();                         // the image's parent
//   int32_t offset = p.OffsetInContainer();                              // its index + 1
//
// Anchor kinds: 0 an offset inside the anchor, 1 before the anchor, 2 after it, 3 before its
// first child, 4 after its last child. A null anchor always reads (null, offset, 0); kinds 1 to 4
// store offset 0; a kind above 4 is invalid and reads as the null position. The DOM parent of a
// shadow root is none (its host is not its parent). Main thread.

#ifndef ENGINE_EDITING_POSITIONS_POSITION_H_
#define ENGINE_EDITING_POSITIONS_POSITION_H_

#include <stdint.h>

#include <ostream>

namespace engine {

class Element;
class Node;

enum class AnchorKind : int32_t {
  Offset = 0,
  Before = 1,
  After = 2,
  BeforeChildren = 3,
  AfterChildren = 4,
};

class Position {
 public:
  Position() = default;
  // (node, kind) with offset 0; a null node stores kind 0.
  Position(Node* node, AnchorKind kind);

  // Editing's constructor for computed (node, offset) pairs: an atomic node is anchored before
  // it (offset 0) or after it (any other offset); every other node keeps the offset as given.
  static Position FromNodeAndOffset(Node* node, int32_t offset);
  // (node, offset, kind 0) with no normalisation.
  static Position Make(Node* node, int32_t offset);
  // (DOM parent, index, 0) and (DOM parent, index + 1, 0); the container is null for a shadow
  // root or a parentless node.
  static Position BeforeNodeInParent(Node* node);
  static Position AfterNodeInParent(Node* node);
  // A text node's first and last offsets, else before the first or after the last child.
  static Position FirstInNode(Node* node);
  static Position LastInNode(Node* node);
  // As FirstInNode and LastInNode, except that an atomic node is anchored before or after it.
  static Position StartOfNode(Node* node);
  static Position EndOfNode(Node* node);

  Node* AnchorNode() const { return anchor_; }
  int32_t StoredOffset() const { return offset_; }
  AnchorKind Kind() const { return kind_; }
  bool IsNull() const { return anchor_ == nullptr; }
  // A null anchor or a kind above 4.
  bool IsInvalid() const;

  // The container and the offset in it; null and 0 for null and invalid positions. The stored
  // offset of kind 0 is clamped to the anchor's length.
  Node* ContainerNode() const;
  int32_t OffsetInContainer() const;
  Position ToOffsetInAnchor() const;
  // The container-and-offset form handed to ranges and text walks: a place at the start of an
  // atomic node or a table goes before it in its parent, one at its end after it.
  Position ToParentAnchored() const;

  Node* NodeBefore() const;
  Node* NodeAfter() const;
  // The first node a walk over a range starting here visits, and the first node past a range
  // ending here (null at the end of the tree).
  Node* RangeFirstNode() const;
  Node* RangePastLastNode() const;

  bool AtFirstEditingPosition() const;
  bool AtLastEditingPosition() const;
  bool IsConnected() const;
  // The anchor when it is an element, else its DOM parent when that is one, else null.
  Element* ElementOrParentElement() const;
  // -1, 0 or 1 (ComparePositions).
  int32_t CompareTo(const Position& other) const;

  // Same anchor and kind, and for kind 0 the same offset.
  static bool Equals(const Position& a, const Position& b);
  friend bool operator==(const Position& a, const Position& b) { return Equals(a, b); }

 private:
  Position(Node* node, int32_t offset, AnchorKind kind)
      : anchor_(node), offset_(offset), kind_(kind) {}

  Node* anchor_ = nullptr;
  int32_t offset_ = 0;
  AnchorKind kind_ = AnchorKind::Offset;

  friend Position MakePositionWithKind(Node* node, int32_t offset, AnchorKind kind);
};

// A position with a given raw kind (a stored kind above 4 included), for code that copies the
// fields of another position form.
Position MakePositionWithKind(Node* node, int32_t offset, AnchorKind kind);

// The DOM parent: the parent, except that a shadow root has none.
Node* DomParentOf(const Node* node);
// The number of previous siblings.
int32_t IndexOfNode(const Node* node);
// A node without children, or one atomic for editing: editing's leaves.
bool IsAtomicNode(const Node* node);
// What `position` becomes when `node` is about to be removed from the tree.
Position UpdatePositionForNodeRemoval(const Position& position, Node* node);

std::ostream& operator<<(std::ostream& stream, const Position& position);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_POSITION_H_
