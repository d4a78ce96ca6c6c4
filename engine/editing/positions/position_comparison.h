// The order of editing positions: boundary points of the DOM tree (with a report of trees that
// have no order), the same over the flat tree, positions whose anchors lie in different shadow
// trees (ordered through their hosts), and whether a node lies wholly inside a position range.
// Results are -1 (the first lies before), 0 (the same place, or no order exists) and 1.
//
//   bool disconnected = false;
//   int32_t order = engine::ComparePositionsInDomTree(a, 0, b, 2, &disconnected);
//   if (engine::ComparePositions(start, end) > 0) std::swap(start, end);
//
// Pure functions of the tree. Main thread.

#ifndef ENGINE_EDITING_POSITIONS_POSITION_COMPARISON_H_
#define ENGINE_EDITING_POSITIONS_POSITION_COMPARISON_H_

#include <stdint.h>

namespace engine {

class FlatPosition;
class Node;
class NodeScope;
class Position;
struct PositionRange;

// The DOM Standard's boundary-point order with DOM parents (a shadow root has none). A null
// container A gives -1, else a null container B 1. `disconnected`, when given, is set to whether
// the two have no common ancestor (the result is 0 then).
int32_t ComparePositionsInDomTree(Node* container_a, int32_t offset_a, Node* container_b,
                                  int32_t offset_b, bool* disconnected = nullptr);
// The same over flat-tree parents and children; 0 without a common ancestor.
int32_t ComparePositionsInFlatTree(Node* container_a, int32_t offset_a, Node* container_b,
                                   int32_t offset_b);
// Positions whose anchors may lie in different node scopes: each is lifted to the common scope
// through the hosts of the shadow trees it is in; a position inside a shadow tree orders after
// (host, 0). 0 when the two share no scope.
int32_t ComparePositions(const Position& a, const Position& b);
int32_t ComparePositionsInFlatTreeForm(const FlatPosition& a, const FlatPosition& b);
// The deepest scope containing both containers; null when either container is null.
NodeScope* CommonAncestorScopeOfPositions(const Position& a, const Position& b);
// Whether the whole node lies between the range's start and end.
bool RangeContainsNode(const PositionRange& range, Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_POSITIONS_POSITION_COMPARISON_H_
