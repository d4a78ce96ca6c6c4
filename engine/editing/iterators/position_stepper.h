// PositionCursor and FlatTreePositionCursor: walks over every place a caret can be asked
// about, in document order, one step at a time: into a node, through the grapheme clusters of a
// text, past a leaf and out of a node. The node-tree walk stays inside the tree scope it starts
// in; the flat-tree walk goes through shadow trees and out of them to their hosts. Neither ever
// goes inside a textarea, input or select.
//
//   engine::PositionCursor stepper = engine::PositionCursor::Construct(div, 0);
//   for (; !stepper.AtEnd(); stepper.Increment()) Visit(stepper.ComputePosition());
//
// A stack value for one walk: it holds plain pointers into the tree, so it means nothing once
// the tree changes (tree_version() against the document's TreeVersionCounter tells). Copying a
// stepper copies its offsets. Main thread.

#ifndef ENGINE_EDITING_ITERATORS_POSITION_STEPPER_H_
#define ENGINE_EDITING_ITERATORS_POSITION_STEPPER_H_

#include <stdint.h>

#include <vector>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Node;

// The two trees a stepper walks, and the position form each gives.
struct NodeTreeWalk {
  using PositionType = Position;
};
struct FlatTreeWalk {
  using PositionType = FlatPosition;
};

template <typename Walk>
class BasicPositionCursor {
 public:
  using PositionType = typename Walk::PositionType;

  BasicPositionCursor() = default;
  // The stepper at (node, offset): a child index in a container, a code unit offset in text.
  static BasicPositionCursor Construct(Node* node, int32_t offset);

  void Increment();
  void Decrement();

  // The place as a position, an atomic anchor resolved to the place before it.
  PositionType ComputePosition() const;
  // The place with a leaf node anchored before it (offset 0) or after it.
  PositionType ComputeLegacyPosition() const;

  // Null once the walk has left the tree.
  Node* anchor_node() const { return anchor_; }
  Node* node_after() const { return node_after_; }
  int32_t offset_in_anchor() const { return offset_; }
  uint64_t tree_version() const { return tree_version_; }

  // The first and last places of the tree the walk covers (true once it has left it).
  bool AtStart() const;
  bool AtEnd() const;
  // The first and last places inside the anchor.
  bool AtStartOfNode() const;
  bool AtEndOfNode() const;

 private:
  int32_t& EntryAt(uint64_t depth);
  // The child index of the place at the current depth.
  int32_t CurrentChildOffset() const;
  bool HasWalkableChildren(const Node* node) const;
  Node* WalkableParent(const Node* node) const;

  Node* anchor_ = nullptr;
  Node* node_after_ = nullptr;
  int32_t offset_ = 0;
  uint64_t depth_ = 0;
  std::vector<int32_t> offsets_;
  uint64_t tree_version_ = 0;
};

using PositionCursor = BasicPositionCursor<NodeTreeWalk>;
using FlatTreePositionCursor = BasicPositionCursor<FlatTreeWalk>;

// The end of a selection moved into `node`'s tree scope: the place after the shadow host in that
// scope that holds the position (before it when `node` is not that host or inside it), else the
// end of the scope's root (null when it has no children).
Position PositionAfterShadowHostInScope(const Position& position, const Node* node);
// Its mirror for a selection's start: before the host (after it when `node` is not that host
// or inside it), else the start of the scope's root.
Position PositionBeforeShadowHostInScope(const Position& position, const Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_POSITION_STEPPER_H_
