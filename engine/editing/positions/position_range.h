// PositionRange: the pair of positions the editing core passes around as a range (start, then
// end; the empty range has two null positions), its flat-tree twin, and the conversions to and
// from live ranges. Plain values; a live range made from one belongs to its document.
//
//   engine::PositionRange range = engine::PositionRange::FromRange(live_range);
//   auto [first, past_last] = range.NodeBounds();
//   for (engine::Node* n = first; n != past_last; n = engine::TreeTraversal::Next(n)) ...
//
// Main thread.

#ifndef ENGINE_EDITING_POSITIONS_POSITION_RANGE_H_
#define ENGINE_EDITING_POSITIONS_POSITION_RANGE_H_

#include <utility>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Document;
class Node;
class Range;

struct PositionRange {
  Position start;
  Position end;

  static PositionRange Make(const Position& start, const Position& end) { return {start, end}; }
  static PositionRange Collapsed(const Position& position) { return {position, position}; }
  // The boundary points of a live range (offsets made current first); null gives the empty range.
  static PositionRange FromRange(Range* range);
  // A text node's offsets 0 to its length; any other node from before its children to after
  // them (two different positions even when the node is empty).
  static PositionRange OfNodeContents(Node* node);
  // (start, end); the empty range when the start is null.
  static PositionRange FromStartAndEnd(const Position& start, const Position& end);

  bool Equals(const PositionRange& other) const {
    return Position::Equals(start, other.start) && Position::Equals(end, other.end);
  }
  bool IsCollapsed() const { return Position::Equals(start, end); }
  const Position& End() const { return end; }
  // The document of the start anchor's scope, or null.
  Document* GetDocument() const;
  // The lowest common DOM ancestor of the two containers; null when either is null.
  Node* CommonAncestorContainer() const;
  // The first node a walk over the range visits and the first node past it.
  std::pair<Node*, Node*> NodeBounds() const;
  // A new live range in the start's document over the parent-anchored forms of both ends; null
  // for a range without a start document.
  Range* ToRange() const;
};

struct FlatPositionRange {
  FlatPosition start;
  FlatPosition end;

  static FlatPositionRange FromRange(Range* range);
  // As PositionRange::OfNodeContents, with the node's flat-tree length.
  static FlatPositionRange OfNodeContents(Node* node);
  bool IsCollapsed() const { return FlatPosition::Equals(start, end); }
};

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_POSITION_RANGE_H_
