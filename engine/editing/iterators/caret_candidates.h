// Caret candidates and equivalent positions: whether the caret can stand at a position, and how
// far a position slides backward or forward without the caret moving on screen. They read the
// layout tree as the last layout left it (callers bring style and layout up to date first) and
// never start an update.
//
//   if (!engine::IsCaretCandidate(p)) {
//     p = engine::ForwardEquivalentPosition(p, engine::BoundaryCrossing::StopAfter);
//   }
//
// Main thread.

#ifndef ENGINE_EDITING_ITERATORS_CARET_CANDIDATES_H_
#define ENGINE_EDITING_ITERATORS_CARET_CANDIDATES_H_

#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class LayoutNode;
class Node;

bool IsCaretCandidate(const Position& position);
// Whether a text position lies on a laid-out box at a grapheme boundary (or at the first caret
// offset of its text).
bool LiesInRenderedText(const Position& position);
// Whether the position stands where editable content meets content that is not editable.
bool IsAtEditingBoundary(const Position& position);
// The flat-tree twins: the same tests and slides over flat-tree children and parents.
bool IsCaretCandidateInFlatTree(const FlatPosition& position);
bool LiesInRenderedTextInFlatTree(const FlatPosition& position);
bool IsAtEditingBoundaryInFlatTree(const FlatPosition& position);
FlatPosition BackwardEquivalentPositionInFlatTree(const FlatPosition& position,
                                                  BoundaryCrossing rule);
FlatPosition ForwardEquivalentPositionInFlatTree(const FlatPosition& position,
                                                 BoundaryCrossing rule);

// The furthest position backward, and forward, that shows the caret where `position` does.
Position BackwardEquivalentPosition(const Position& position, BoundaryCrossing rule);
Position ForwardEquivalentPosition(const Position& position, BoundaryCrossing rule);
// The equivalent slides repeated while they move the position (at most a fixed number of times,
// stopping on a position already met, so a pair of positions that slide into each other ends).
Position ForwardEquivalentFixpoint(const Position& position);
Position BackwardEquivalentFixpoint(const Position& position);
FlatPosition ForwardEquivalentFixpointInFlatTree(const FlatPosition& position);
FlatPosition BackwardEquivalentFixpointInFlatTree(const FlatPosition& position);

// The nearest inclusive DOM ancestor whose two ends are distinct places on screen; null on
// reaching a shadow root or the top first.
Node* EnclosingVisualBoundary(Node* node);
Node* EnclosingVisualBoundaryInFlatTree(Node* node);
// Whether the node's start and end show the caret at different places: blocks, tables and
// atomic inline boxes.
bool EndsAreVisuallyDistinct(const Node* node);
// Whether some layout node below `layout_node` shows content with height: laid-out text, a line
// break, or a box of non-zero height.
bool HasRenderedDescendantsWithHeight(const LayoutNode* layout_node);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_CARET_CANDIDATES_H_
