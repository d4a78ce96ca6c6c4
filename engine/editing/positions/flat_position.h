// FlatPosition: a Position read in the flat tree, where a shadow host's children are its shadow
// tree's content with slotted nodes in place. The same fields and anchor kinds as Position; the
// container of kinds 1 and 2 is the anchor's flat-tree parent, indices and child counts count
// flat-tree siblings, and lengths are the data length of character data or the flat child count.
// Selections and caret movement work in this form, commands and ranges in the DOM-tree form;
// ToFlatPosition and DomTreePositionOf convert between them.
//
//   engine::FlatPosition flat = engine::ToFlatPosition(position);
//   engine::Position back = engine::DomTreePositionOf(flat);
//
// A plain value over a pointer, as Position. Conversions bring slot distribution up to date
// where they read it. Main thread.

#ifndef ENGINE_EDITING_POSITIONS_FLAT_POSITION_H_
#define ENGINE_EDITING_POSITIONS_FLAT_POSITION_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"

namespace engine {

class Node;

class FlatPosition {
 public:
  FlatPosition() = default;
  FlatPosition(Node* node, AnchorKind kind);
  static FlatPosition Make(Node* node, int32_t offset);
  static FlatPosition WithKind(Node* node, int32_t offset, AnchorKind kind);

  static FlatPosition BeforeNodeInParent(Node* node);
  static FlatPosition AfterNodeInParent(Node* node);
  static FlatPosition FirstInNode(Node* node);
  static FlatPosition LastInNode(Node* node);
  static FlatPosition EndOfNode(Node* node);

  Node* AnchorNode() const { return anchor_; }
  int32_t StoredOffset() const { return offset_; }
  AnchorKind Kind() const { return kind_; }
  bool IsNull() const { return anchor_ == nullptr; }

  Node* ContainerNode() const;
  int32_t OffsetInContainer() const;
  FlatPosition ToOffsetInAnchor() const;
  // As Position::ToParentAnchored; the end test compares the stored offset with the anchor's DOM
  // child count, while the container and offset returned are the flat tree's.
  FlatPosition ToParentAnchored() const;
  Node* RangeFirstNode() const;
  Node* RangePastLastNode() const;
  // The last node inside a range ending here.
  Node* RangeLastNode() const;

  static bool Equals(const FlatPosition& a, const FlatPosition& b);
  friend bool operator==(const FlatPosition& a, const FlatPosition& b) { return Equals(a, b); }

 private:
  bool IsInvalid() const;

  Node* anchor_ = nullptr;
  int32_t offset_ = 0;
  AnchorKind kind_ = AnchorKind::Offset;
};

// The data length of character data, else the flat-tree child count.
int32_t FlatOffsetLength(const Node* node);
FlatPosition ToFlatPosition(const Position& position);
Position DomTreePositionOf(const FlatPosition& position);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_FLAT_POSITION_H_
